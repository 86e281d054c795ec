// A sum whose every step adds the same extended increment, s <- Store(s + d), counted a binade of
// the running sum at a time instead of stored step by step: the constant term of the step
// function, whose terms are (f (h 0.5)) / l with f = -1 and then +1.
#pragma once

#include <cmath>
#include <cstdint>

#include "analysis/real.hpp"
#include "analysis/series.hpp"

namespace fourier {

// Why the steps within one binade all add the same amount.
//
// Let s be a Real of the binade 2^e <= |s| < 2^(e+1), with -128 <= e <= 125, and d an extended
// value. A step first rounds s + d to 64 bits (to nearest, ties to even), then Store rounds that
// to 40 bits (ties away from zero). Write u = 2^(e-63) for the extended places and U = 2^24 u =
// 2^(e-39) for the stored ones in this binade; s is a multiple of U, so an even multiple of u.
// Suppose the exact s + d has the sign of s and a magnitude in [2^e, 2^(e+1)) (the "step stays
// in the binade"):
// - Its 64-bit rounding is to the nearest multiple of u (2^(e+1) included), ties to the even
//   multiple. Moving a value by the even multiple s of u changes neither which multiples are
//   nearest nor their parity, so the rounding is s + r with r = d rounded to a multiple of u,
//   ties to even: r depends on d and e alone.
// - s + r has the sign of s and a magnitude in [2^e, 2^(e+1)] (rounding is monotone and both ends
//   are extended values). Store rounds it to the nearest multiple of U (2^(e+1) is one), ties
//   away from zero, that is towards the side of s's sign; moving by the multiple s of U changes
//   neither, so the result is s + D with D = r rounded to a multiple of U, ties towards s's sign:
//   D depends on d, e and the sign alone. The result is inside the storage range, as e is.
// So as long as every step stays in the binade, step j gives s + j D exactly, and D is what the
// first step added (Store(s + d) - s, exact: both are multiples of U below 2^(e+2)).
//
// At a binade boundary u and U double or halve, so r and D may change (and which way a tie
// goes, which the ties in both roundings decide by the parity of a multiple of u and by the sign):
// that step, and each one that leaves the binade or the sign of s, is Store's own, and the count
// starts again in the binade it leads to. Zero is in no binade: a step from 0 is Store's too.
//
// Whether step j stays, with a = |s|, δ = |d|, D's magnitude Δ (D has d's sign, or is 0), and
// a_j = a + j Δ when d has s's sign (moving out, the binade's top is the limit) or a - j Δ when it
// has not (moving in, its bottom is): out, a_j + δ < 2^(e+1), that is δ < 2^(e+1) - a_j; in,
// a_j - δ >= 2^e, that is δ <= a_j - 2^e. Both are exact comparisons of extended values whenever
// j Δ < 2^(e+1): then j Δ is an integer below 2^40 times U, a_j a multiple of U below 2^(e+2), and
// so are both differences. Staying is monotone in j (the bound shrinks as j grows), so the steps
// that stay are the first N, found by doubling j from 1 while step j stays and then halving the
// gap: every j looked at is at most twice one that stays, and a j that stays has j Δ < 2^e. If
// Δ = 0 every step stays where s is.
namespace equal_steps {

// How many of `count` steps s <- Store(s + d) from s are known to stay in s's binade (the first
// N, N >= 1), with `increment` set to what each adds; 0 when the first one does not.
inline std::int64_t StepsThatStay(Real s, Extended d, std::int64_t count, Extended& increment) {
  const double stored = s.StoredDouble();  // exact
  if (stored == 0) return 0;
  const int e = std::ilogb(stored);
  if (e < kRealMinExponent || e > kRealMaxExponent - 1) return 0;
  const Extended low = std::ldexp(1.0, e), high = std::ldexp(1.0, e + 1);
  const bool negative = stored < 0;
  const Extended a = negative ? -s.value() : s.value();
  const bool out = (d < 0) == negative;
  const Extended delta = d < 0 ? -d : d;
  const auto stays = [&](Extended a_j) { return out ? delta < high - a_j : delta <= a_j - low; };
  if (!stays(a)) return 0;
  increment = Real::Store(s.value() + d).value() - s.value();
  const Extended step = increment < 0 ? -increment : increment;
  if (step == 0) return count;
  const auto a_at = [&](std::int64_t j) {
    const Extended moved = Extended(j) * step;
    return out ? a + moved : a - moved;
  };
  std::int64_t good = 0;  // the last j known to stay
  std::int64_t bad = 0;   // a j known not to, once found
  for (std::int64_t probe = 1;; probe *= 2) {
    if (probe >= count) {
      if (stays(a_at(count - 1))) return count;
      bad = count - 1;
      break;
    }
    if (!stays(a_at(probe))) {
      bad = probe;
      break;
    }
    good = probe;
  }
  while (bad - good > 1) {
    const std::int64_t mid = good + (bad - good) / 2;
    (stays(a_at(mid)) ? good : bad) = mid;
  }
  return good + 1;
}

}  // namespace equal_steps

// s after `count` steps s <- Store(s + d), each with the same extended d: Store's bits, with a
// few dozen steps for each binade the sum passes through instead of one per step.
inline Real AddEqualSteps(Real s, Extended d, std::int64_t count) {
  while (count > 0) {
    Extended increment = 0;
    const std::int64_t staying = equal_steps::StepsThatStay(s, d, count, increment);
    if (staying == 0) {
      s = Real::Store(s.value() + d);
      --count;
      continue;
    }
    // Exact: a multiple of the binade's stored place, inside it or at its top.
    s = Real::Store(s.value() + Extended(staying) * increment);
    count -= staying;
  }
  return s;
}

// The constant term of the step function, Coefficient(setup, kCosine, 0), by AddEqualSteps over
// the points where f is -1 and then over those where it is +1 (fast_series.cpp).
Real ConstantTermOfStep(const SeriesSetup& setup);

// The constant term added point by point, f found at each, looking at the stop token and calling
// between_runs (when given) every few thousand points, as ConstantTerm (series.hpp) describes:
// for a target function whose terms differ from point to point.
Real ConstantTermOneByOne(const SeriesSetup& setup, StopToken stop = {},
                          void (*between_runs)() = nullptr);

}  // namespace fourier
