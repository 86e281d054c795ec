// Grid, coefficients and partial sums, each evaluated in the order the brackets give:
// the order decides the last bits, and so the sign of a coefficient that prints as zero.
#include "analysis/series.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "analysis/grid_walk.hpp"

namespace fourier {

void SetUpGrid(SeriesSetup& setup, Real l) {
  setup.l = l;
  setup.h = Real::Store(0.001L);
  setup.m = Round((setup.l.value() * 2) / setup.h.value());
}

namespace {

// How many grid points a sum runs between two looks at its stop token: a few hundred
// microseconds of work, and a look costs one load.
constexpr std::int64_t kPointsBetweenLooks = 4096;

// Calls run(first, last) on from ... to in order, in runs of kPointsBetweenLooks points with a
// look at the stop token before each, and between_runs (when given) called between them; false
// when it stopped early. The runs change no bit of the sums.
template <typename Run>
bool ForRuns(std::int32_t from, std::int32_t to, const StopToken& stop, void (*between_runs)(),
             Run run) {
  for (std::int64_t first = from; first <= to; first += kPointsBetweenLooks) {
    if (first > from && between_runs != nullptr) between_runs();
    if (stop.stop_requested()) return false;
    const auto last =
        static_cast<std::int32_t>(std::min<std::int64_t>(to, first + kPointsBetweenLooks - 1));
    run(static_cast<std::int32_t>(first), last);
  }
  return true;
}

// ForRuns point by point: step(i) for i = from ... to in order.
template <typename Step>
bool ForPoints(std::int32_t from, std::int32_t to, const StopToken& stop, void (*between_runs)(),
               Step step) {
  return ForRuns(from, to, stop, between_runs,
                 [&](std::int32_t first, std::int32_t last) { ForEachPoint(first, last, step); });
}

// One step of a harmonic's rectangle sum: s + ((f h) t) / l for t the cosine or sine.
inline Real AddTerm(Real s, Extended f_times_h, Extended t, Extended l) {
  return Real::Store(s.value() + ((f_times_h * t) / l));
}

// How many points' sines and cosines are found before their terms are added: the library calls
// out of the way, the two sums run in registers.
constexpr std::int32_t kTrigBlock = 64;

// How many angles are found, and kept as doubles, before their sines and cosines are asked for.
constexpr std::size_t kAnglesAtOnce = 64;

// The biased exponent of a double (0 for zeros and denormals).
inline std::uint64_t ExponentBits(double x) {
  return (BitCast<std::uint64_t>(x) >> 52) & 0x7FF;
}

#if !FOURIER_X87_EXTENDED

// A double split into two halves of at most 26 significant bits each (Veltkamp's split), whose
// products with another's halves are exact.
struct Halves {
  double high, low;
};
inline Halves HalvesOf(double x) {
  const double scaled = x * 0x1.0000002p27;  // 2^27 + 1
  const double high = scaled - (scaled - x);
  return {high, x - high};
}

// The rounding error of p = a * b, from the halves of a and b (Dekker's exact product).
inline double ProductError(double p, const Halves& a, const Halves& b) {
  return ((a.high * b.high - p) + a.high * b.low + a.low * b.high) + a.low * b.low;
}

// The emulation's angle (K x) / L, the double of the extended quotient of the extended product,
// on doubles alone: K x as a double-double p1 + t (Dekker's exact product of K's and x's leading
// doubles, and the small cross products), its quotient by L as q1 + q2 (q1 from L's reciprocal,
// its remainder exact by Dekker's product), and q1 + q2 rounded. Errors, relative to the exact
// quotient Q = K x / L: p1 + t lies within 2^-102 of K x (each of the small products and sums
// is rounded once, at most 2^-104 each, and K's and x's small parts' product, at most 2^-106, is
// left out), q1 + q2 within 2^-102 of (p1 + t) / L (the remainder is at most 2^-51 of K x and
// rounded twice, and q2 is within 2^-52 of it over L); the extended product's rounding to 64 bits
// moves the quotient by at most 2^-64, and the extended quotient's rounding by at most 2^-64
// more. So the extended quotient A lies within 2^-62.99 |Q| of q1 + q2 = s + w (s the double
// nearest, w the rest, exact), less than 2^-9.9 places of s. When |w| is below half a place by
// more than 2^-9 places, and s is not a power of two (the place below it is half as large), A
// lies strictly between the same halfway points as q1 + q2, and its double is s. Anything else
// (zeros, values not normal, w close to half a place) is left to the extended operations.
class AnglesAsDoubles {
 public:
  // K as its double and the rest (exact: 11 bits at most).
  struct Parts {
    double high = 0, rest = 0;
  };
  static Parts PartsOf(Extended k) {
    const auto high = static_cast<double>(k);
    return {high, static_cast<double>(k - Extended(high))};
  }

  // For K and L normal, and far from the limits (else not usable, and nothing to use); L is a
  // Real's value, exact as a double.
  AnglesAsDoubles(Parts k, double l) : k_(k.high), k_rest_(k.rest), l_(l) {
    reciprocal_ = 1 / l_;
    k_halves_ = HalvesOf(k_);
    l_halves_ = HalvesOf(l_);
    const auto normal = [](double d) {
      const std::uint64_t e = ExponentBits(d);
      return e > 200 && e < 1800;  // far from the limits: the halves and products stay normal
    };
    usable_ = normal(k_) && normal(l_) && normal(reciprocal_);
  }
  bool usable() const { return usable_; }

  // The double of (K x) / L for x = x_high + x_low (x_low at most half a place of x_high);
  // `doubtful` set where it cannot vouch, leaving a result nobody is to use.
  [[gnu::always_inline]] double Of(double x_high, double x_low, bool& doubtful) const {
    const double p1 = k_ * x_high;
    const double t =
        ProductError(p1, k_halves_, HalvesOf(x_high)) + (k_ * x_low + k_rest_ * x_high);
    const double q1 = p1 * reciprocal_;
    const double m = q1 * l_;
    const double r = ((p1 - m) - ProductError(m, HalvesOf(q1), l_halves_)) + t;
    const double q2 = r * reciprocal_;
    const double s = q1 + q2;
    const double w = (q1 - s) + q2;
    const auto bits = BitCast<std::uint64_t>(s);
    const std::uint64_t exponent = ExponentBits(s);
    // Half a place less 2^-9 places: 255 * 2^(e - 61), with e's biased exponent from 62 on.
    const double margin = BitCast<double>((exponent - 61) << 52) * 255;
    const double rest = std::fabs(w);
    doubtful |= (exponent < 200) | (exponent > 1800) |
                ((bits & ((std::uint64_t{1} << 52) - 1)) == 0) | !(rest < margin);
    return s;
  }

 private:
  double k_ = 0, k_rest_ = 0, l_ = 0, reciprocal_ = 0;
  Halves k_halves_{}, l_halves_{};
  bool usable_ = false;
};

// j pi as AnglesAsDoubles takes it, for j = 0 ... kMaxOrder: found once.
const std::array<AnglesAsDoubles::Parts, kMaxOrder + 1>& MultiplesOfPi() {
  static const auto multiples = [] {
    std::array<AnglesAsDoubles::Parts, kMaxOrder + 1> parts{};
    for (int j = 0; j <= kMaxOrder; ++j) parts[j] = AnglesAsDoubles::PartsOf(j * kPi);
    return parts;
  }();
  return multiples;
}
#endif

// The angle ((k pi) x) / l of harmonic k at the unrounded grid point x_i = (-l) + i h, rounded to
// double (the program's sine and cosine take doubles), for consecutive points: with the x87, -l, h
// and l are double operands in memory (each a Real, exact as a double) and k pi alone takes a
// register; emulated, on values taken apart, the division by l's reciprocal.
class HarmonicAngles {
 public:
  HarmonicAngles(const SeriesSetup& setup, std::int16_t k)
#if FOURIER_X87_ARITHMETIC
      : l_(static_cast<double>(setup.l.value())),
        minus_l_(-l_),
        h_(static_cast<double>(setup.h.value())),
        k_pi_(k * kPi){}
#else
      : setup_(setup), l_(setup.l.value()), k_pi_(k * kPi) {
    bool unusual = false;
    k_pi_apart_ = SoftExtended::TakeApart(k_pi_, unusual);
    const SoftExtended::Apart h = SoftExtended::TakeApart(setup.h.value(), unusual);
    const SoftExtended::Apart l = SoftExtended::TakeApart(setup.l.value(), unusual);
    // h and l in units of h's last place: h = H u and l = L u for u = 2^(e_h - 39), when l is
    // not below h's power of two and not too far above it.
    if (!unusual && !h.negative && !l.negative && l.exponent >= h.exponent &&
        l.exponent - h.exponent <= 60) {
      h_units_ = h.significand >> 24;
      l_units_ = SoftExtended::Wide{l.significand >> 24} << (l.exponent - h.exponent);
      unit_ = h.exponent - 16383 - 39;
      in_units_ = true;
      bool scale_unusual = false;
      const SoftExtended unit_scale = SoftExtended::PutTogether(
          SoftExtended::FromDouble(std::ldexp(1.0, unit_), scale_unusual));
      if (!scale_unusual) {
        doubles_ = AnglesAsDoubles(AnglesAsDoubles::PartsOf(k_pi_ * unit_scale),
                                   static_cast<double>(setup.l.value()));
      }
    }
  }
#endif

        // The angles at points first, first + 1, ... into `angles`.
        void Fill(std::int32_t first, std::span<double> angles) const {
#if FOURIER_X87_ARITHMETIC
    for (std::size_t p = 0; p < angles.size(); ++p) {
      const Extended x = detail::PlusDouble(
          detail::TimesDouble(static_cast<Extended>(first + static_cast<std::int32_t>(p)), h_),
          minus_l_);
      angles[p] = static_cast<double>(detail::DividedByDouble(k_pi_ * x, l_));
    }
#else
    // Below 2^24, i h is exact (24 + 40 bits), so x_i is the rounding of i H - L units, counted
    // from one point to the next by adding H.
    constexpr std::int64_t kExactProducts = std::int64_t{1} << 24;
    if (FillAsDoubles(first, angles)) return;
    if (in_units_ && first >= 1 &&
        first + static_cast<std::int64_t>(angles.size()) <= kExactProducts) {
      using X = SoftExtended;
      using SignedWide = X::SignedWide;
      SignedWide units = SignedWide{first} * h_units_ - static_cast<SignedWide>(l_units_);
      for (std::size_t p = 0; p < angles.size(); ++p, units += h_units_) {
        bool unusual = false;
        const SignedWide sign = units >> 127;  // all ones below 0
        const auto magnitude = static_cast<X::Wide>((units ^ sign) - sign);
        const X::Apart x = X::FromUnits(sign != 0, magnitude, unit_, unusual);
        const double angle =
            X::ToDouble(l_.Over(X::Times(k_pi_apart_, x, unusual), unusual), unusual);
        angles[p] = unusual ? At(first + static_cast<std::int32_t>(p)) : angle;
      }
      return;
    }
    for (std::size_t p = 0; p < angles.size(); ++p) {
      angles[p] = At(first + static_cast<std::int32_t>(p));
    }
#endif
  }

 private:
#if FOURIER_X87_ARITHMETIC
  double l_, minus_l_, h_;
#else
  // Fill by AnglesAsDoubles where i h - l counts fewer than 2^62 units all through (i h exact:
  // i below 2^24), and the doubtful angles by At; false where it does not apply.
  bool FillAsDoubles(std::int32_t first, std::span<double> angles) const {
    const std::int64_t last = first + static_cast<std::int64_t>(angles.size()) - 1;
    constexpr std::int64_t kFewUnits = std::int64_t{1} << 62;
    if (!in_units_ || !doubles_.usable() || first < 1 || last >= (std::int64_t{1} << 24) ||
        l_units_ >= static_cast<SoftExtended::Wide>(kFewUnits) ||
        static_cast<SoftExtended::Wide>(last) * h_units_ >=
            static_cast<SoftExtended::Wide>(kFewUnits)) {
      return false;
    }
    const auto step = static_cast<std::int64_t>(h_units_);
    std::int64_t units = first * step - static_cast<std::int64_t>(l_units_);
    for (std::size_t start = 0; start < angles.size(); start += kAnglesAtOnce) {
      const std::size_t count = std::min(kAnglesAtOnce, angles.size() - start);
      std::array<bool, kAnglesAtOnce> doubtful{};
      bool any = false;
      for (std::size_t p = 0; p < count; ++p, units += step) {
        const auto high = static_cast<double>(units);
        const auto low = static_cast<double>(units - static_cast<std::int64_t>(high));
        angles[start + p] = doubles_.Of(high, low, doubtful[p]);
        any |= doubtful[p];
      }
      if (!any) continue;
      for (std::size_t p = 0; p < count; ++p) {
        if (doubtful[p]) angles[start + p] = At(first + static_cast<std::int32_t>(start + p));
      }
    }
    return true;
  }

  // One angle by SoftExtended's operations.
  double At(std::int32_t i) const {
    return static_cast<double>(l_.Divide(k_pi_ * GridPoint(setup_, i)));
  }

  const SeriesSetup& setup_;
  ExtendedDivisor l_;
  // K = (k pi) 2^unit_ over L = l, for x counted in units.
  AnglesAsDoubles doubles_{{}, 0.0};
  SoftExtended::Apart k_pi_apart_{};
  bool in_units_ = false;
  std::uint64_t h_units_ = 0;
  SoftExtended::Wide l_units_ = 0;
  int unit_ = 0;
#endif
  Extended k_pi_;
};

// The trigonometry of harmonic k at grid points first ... first + trig.size() - 1: the angle
// ((k pi) x) / l of the unrounded point.
template <typename TrigT>
void TrigOfPoints(const SeriesSetup& setup, std::int16_t k, std::int32_t first,
                  std::span<KeptSineCosine<TrigT>> trig) {
  if constexpr (kTrigTakesMany<TrigT>) {
    // A block's angles all first, then their sines and cosines in one call.
    const HarmonicAngles angles(setup, k);
    std::array<double, kAnglesAtOnce> block{};
    for (std::size_t start = 0; start < trig.size(); start += kAnglesAtOnce) {
      const std::size_t count = std::min(kAnglesAtOnce, trig.size() - start);
      angles.Fill(first + static_cast<std::int32_t>(start), std::span(block).first(count));
      TrigT::OfMany(std::span(block).first(count), &trig[start]);
    }
  } else {
    const Extended l = setup.l.value();
    const Extended k_pi = k * kPi;
    for (std::size_t p = 0; p < trig.size(); ++p) {
      trig[p] = KeptOf<TrigT>((k_pi * GridPoint(setup, first + static_cast<std::int32_t>(p))) / l);
    }
  }
}

#if FOURIER_X87_ARITHMETIC
// The partial sums in the x87 registers, their roundings by the split alone
// (Real::StoreLongWithinRange) and the look at the range once per group of points, which is then
// added again by Store if one of its sums had 41 significant bits or fewer (where a tie, or +0,
// needs Store's rule).
//
// A running sum is a Real: +0, or a 40-bit value from 2^-128 on in magnitude. A new sum x never
// falls below the range (it is 0, or at least 2^-128 in magnitude) when each addend that is not
// zero is at least 2^-65 in magnitude:
// - with the sum s = +0, x is the addend, or +0;
// - with a zero addend, x is s;
// - with 0 < |s| < 2^-66, |x| is more than 2^-65 - 2^-66 = 2^-66;
// - otherwise s is a multiple of 2^-105 (40 bits from 2^-66 on) and the addend one of 2^-128 (64
//   bits from 2^-65 on): so is their exact sum, and so is its rounding to 64 bits; if it is not
//   zero it is at least 2^-128.
// A partial sum's step adds two products, (s + p) + q: with p and q zero or at least 2^-64, the
// same holds at each addition (with |s| from 2^-65 on, s + p is a multiple of 2^-127 and so is
// q; below, either p is zero, or s + p is more than 2^-65 and a multiple of 2^-128).
// tests/series_test.cpp holds both against sums that cancel to their last bits, and shows a
// smaller addend leaving a sum below the range.

// The largest power of two not above |x|, for a finite nonzero normal double x.
inline double PowerOfTwoBelow(double x) {
  return BitCast<double>(BitCast<std::uint64_t>(x) & (std::uint64_t{0x7FF} << 52));
}

// Whether |t| is 0 or lies between `smallest` and 1 (not for a NaN), on the bits without the
// sign, which are ordered as the magnitudes are.
inline bool ZeroOrBetween(double t, double smallest) {
  constexpr std::uint64_t kMagnitude = ~(std::uint64_t{1} << 63);
  const std::uint64_t magnitude = BitCast<std::uint64_t>(t) & kMagnitude;
  return magnitude == 0 || (magnitude >= BitCast<std::uint64_t>(smallest) &&
                            magnitude <= BitCast<std::uint64_t>(1.0));
}
#endif

// The sums kept as doubles (each a Real, exact as a double), a step s + ((f h) t) / l
// by two operations on doubles and Store's rounding of the result (Real::StoreNearby), which is
// exact when the doubles lie within 6 places of the value Store rounds:
// - term = t * (f h / l) lies within (2^-52 + 2^-106) |T| + 2^-1075 of T = (f h) t / l (two
//   roundings of at most 2^-53 each, and a denormal's last place), the extended term within
//   2^-62 |T| of T;
// - with term's exponent at most one above that of nearby = s + term (2^e <= |nearby| <
//   2^(e+1), places u = 2^(e-52)), |T| < 2^(e+2) (1 + 2^-51): so term is within 4u (1 + 2^-50) +
//   2^-1075 of T, the extended term within 2^-8 u, nearby within u/2 of s + term, and the
//   extended sum's rounding to 64 bits moves it by at most 2^-10 u: in all less than 4.6 u +
//   2^-1075, below 6 u for any nearby whose rounding is in the storage range (u from 2^-181 on).
// The exponent may drop by one at a step without a doubt: the sums of a square wave's series
// hover around 1 and -1. Where the exponents or Real::StoreNearby cannot vouch, the step is
// Store's own.
class TermsAsDoubles {
 public:
  // False (and nothing to use) where f h and l are not exact as doubles or their quotient is not
  // a normal double.
  TermsAsDoubles(Extended f_times_h, const ExtendedDivisor& l, Extended l_value)
      : f_times_h_(f_times_h), l_(l) {
    const auto f_h = static_cast<double>(f_times_h), l_double = static_cast<double>(l_value);
    ratio_ = f_h / l_double;
    const std::uint64_t exponent = ExponentBits(ratio_);
    usable_ = Extended(f_h) == f_times_h && Extended(l_double) == l_value && exponent != 0 &&
              exponent != 0x7FF;
  }
  bool usable() const { return usable_; }

  // The sum s (a Real's value) after the term of t.
  [[gnu::always_inline]] double Step(double s, double t) const {
    const double term = t * ratio_;
    const double nearby = s + term;
    bool doubtful = ExponentBits(term) > ExponentBits(nearby) + 1;
    const double stored = Real::StoreNearby(nearby, doubtful);
    if (doubtful) [[unlikely]]
      return StepByStore(s, t);
    return stored;
  }

 private:
  [[gnu::noinline]] double StepByStore(double s, double t) const {
    const Real sum = Real::Store(Extended(s) + l_.Divide(f_times_h_ * Extended(t)));
    return sum.StoredDouble();
  }

  Extended f_times_h_;
  const ExtendedDivisor& l_;
  double ratio_ = 0;
  bool usable_ = false;
};

void AddTermsAsDoubles(std::span<const DoubleSineCosine> trig, const TermsAsDoubles& terms, Real& a,
                       Real& b) {
  double sum_a = a.StoredDouble(), sum_b = b.StoredDouble();
  for (const DoubleSineCosine& t : trig) {
    sum_a = terms.Step(sum_a, t.cos);
    sum_b = terms.Step(sum_b, t.sin);
  }
  a = Real::OfStoredDouble(sum_a);
  b = Real::OfStoredDouble(sum_b);
}

// Adds the terms of consecutive points, all with the same f, to both sums, in the points' order.
template <typename Kept>
void AddTermsOfPoints(const SeriesSetup& setup, Extended f, std::span<const Kept> trig,
                      HarmonicPair& pair) {
  const ExtendedDivisor l(setup.l.value());
  const Extended f_times_h = f * setup.h.value();
  Real a = pair.a, b = pair.b;  // locals the compiler can keep in registers
  if constexpr (std::is_same_v<Kept, DoubleSineCosine>) {
    const TermsAsDoubles terms(f_times_h, l, setup.l.value());
    if (terms.usable()) {
      AddTermsAsDoubles(trig, terms, a, b);
      pair = {a, b};
      return;
    }
  }
  // Each step by Store.
  for (const Kept& t : trig) {
    a = Real::Store(a.value() + l.Divide(f_times_h * t.cos));
    b = Real::Store(b.value() + l.Divide(f_times_h * t.sin));
  }
  pair = {a, b};
}

// AddHarmonicTerms for any kept form of the sines and cosines.
template <typename Kept>
void AddTermsOfSplitPoints(const SeriesSetup& setup, std::int32_t plus_one, std::int32_t first,
                           std::span<const Kept> trig, HarmonicPair& pair) {
  // f is -1 before plus_one and +1 from it on.
  const auto below = static_cast<std::size_t>(std::clamp<std::int64_t>(
      std::int64_t{plus_one} - first, 0, static_cast<std::int64_t>(trig.size())));
  AddTermsOfPoints<Kept>(setup, -1.0L, trig.first(below), pair);
  AddTermsOfPoints<Kept>(setup, 1.0L, trig.subspan(below), pair);
}

template <typename TrigT>
void AddHarmonicTermsWith(const SeriesSetup& setup, std::int16_t k, std::int32_t from,
                          std::int32_t to, std::int32_t plus_one, HarmonicPair& pair,
                          const StopToken& stop, void (*between_runs)()) {
  std::array<KeptSineCosine<TrigT>, kTrigBlock> block;
  ForRuns(from, to, stop, between_runs, [&](std::int32_t first, std::int32_t last) {
    ForBlocks(first, last, kTrigBlock, [&](std::int32_t start, std::int32_t count) {
      const std::span<KeptSineCosine<TrigT>> trig(block.data(), static_cast<std::size_t>(count));
      TrigOfPoints<TrigT>(setup, k, start, trig);
      AddTermsOfSplitPoints<KeptSineCosine<TrigT>>(setup, plus_one, start, trig, pair);
    });
  });
}

}  // namespace

std::int32_t FirstPointAtPlusOne(const SeriesSetup& setup) {
  std::int64_t low = 1, high = std::int64_t{setup.m} + 1;
  while (low < high) {
    const std::int64_t mid = low + (high - low) / 2;
    const Real x = Real::Store(GridPoint(setup, static_cast<std::int32_t>(mid)));
    if (TargetValue(x).value() > 0) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return static_cast<std::int32_t>(low);
}

void HarmonicTrig(const SeriesSetup& setup, std::int16_t k, std::int32_t first,
                  std::span<HarmonicSineCosine> trig) {
  TrigOfPoints<Trig>(setup, k, first, trig);
}

void AddHarmonicTerms(const SeriesSetup& setup, std::int32_t plus_one, std::int32_t first,
                      std::span<const HarmonicSineCosine> trig, HarmonicPair& pair) {
  AddTermsOfSplitPoints<HarmonicSineCosine>(setup, plus_one, first, trig, pair);
}

Real ConstantTerm(const SeriesSetup& setup, StopToken stop, void (*between_runs)()) {
  const ExtendedDivisor l(setup.l.value());
  const Extended h = setup.h.value();
  Real s;
  ForPoints(1, setup.m, stop, between_runs, [&](std::int32_t i) {
    const Extended f = TargetValue(Real::Store(GridPoint(setup, i))).value();
    s = Real::Store(s.value() + l.Divide(f * (h * 0.5L)));
  });
  return s;
}

template <typename TrigT>
HarmonicPair HarmonicsWith(const SeriesSetup& setup, std::int16_t k, StopToken stop,
                           void (*between_runs)()) {
  // The same sums as Coefficient's, without finding f again at every point.
  HarmonicPair pair;
  if (setup.m < 1) return pair;
  const std::int32_t plus_one = FirstPointAtPlusOne(setup);
  AddHarmonicTermsWith<TrigT>(setup, k, 1, setup.m, plus_one, pair, stop, between_runs);
  return pair;
}

template <typename TrigT>
Real CoefficientWith(const SeriesSetup& setup, std::int16_t kind, std::int16_t k) {
  if (k == 0) return ConstantTerm(setup);
  if (kind != kCosine && kind != kSine) return Real{};
  const Extended l = setup.l.value();
  const Extended h = setup.h.value();
  Real s;
  ForEachPoint(1, setup.m, [&](std::int32_t i) {
    const Extended x = GridPoint(setup, i);
    const Extended f_times_h = TargetValue(Real::Store(x)).value() * h;
    const SineCosine t = TrigT::Of(((k * kPi) * x) / l);
    s = AddTerm(s, f_times_h, kind == kCosine ? t.cos : t.sin, l);
  });
  return s;
}

template <typename TrigT>
Real PartialSumWith(const SeriesSetup& setup, Real x, std::int16_t k) {
  const Extended l = setup.l.value();
  const int order = std::min<int>(k, kMaxOrder);
  Real s = setup.a[0];
  for (int j = 1; j <= order; ++j) {
    const SineCosine t = TrigT::Of(((j * kPi) * x.value()) / l);
    s = Real::Store((s.value() + (setup.a[j].value() * t.cos)) + (setup.b[j].value() * t.sin));
  }
  return s;
}

template <typename TrigT>
void PartialSumsWith(const SeriesSetup& setup, Real x, std::span<Real> sums) {
  if (sums.empty()) return;
  const Extended l = setup.l.value();
  const int top = std::min<int>(static_cast<int>(sums.size()) - 1, kMaxOrder);
  Real s = setup.a[0];
  sums[0] = s;
  for (int j = 1; j <= top; ++j) {
    const SineCosine t = TrigT::Of(((j * kPi) * x.value()) / l);
    s = Real::Store((s.value() + (setup.a[j].value() * t.cos)) + (setup.b[j].value() * t.sin));
    sums[j] = s;
  }
  for (std::size_t j = top + 1; j < sums.size(); ++j) sums[j] = s;
}

namespace {

#if FOURIER_X87_ARITHMETIC
// The least magnitude of a sine or cosine t for which c t, unless zero, is at least 2^-64:
// 2^(-64 - e) for 2^e <= |c| < 2^(e + 1); any, for c = 0.
inline double SmallestFactor(double c) {
  return c != 0 ? 0x1p-64 / PowerOfTwoBelow(c) : 0;
}
#endif

// The coefficients of orders 1 ... top as doubles (exact: each is a Real), found once for every
// point of a table; with the x87 also the least magnitudes of the sines and cosines they take.
struct TableCoefficients {
  std::array<double, kMaxOrder + 1> a{}, b{};
#if FOURIER_X87_ARITHMETIC
  std::array<double, kMaxOrder + 1> smallest_cos{}, smallest_sin{};
  bool bounded = true;  // every coefficient, a_0 too, at most 2^100 in magnitude
#endif

  TableCoefficients(const SeriesSetup& setup, int top) {
    for (int j = 1; j <= top; ++j) {
      a[j] = setup.a[j].StoredDouble();
      b[j] = setup.b[j].StoredDouble();
    }
#if FOURIER_X87_ARITHMETIC
    constexpr double kLargestCoefficient = 0x1p100;
    bounded = std::fabs(setup.a[0].StoredDouble()) <= kLargestCoefficient;
    for (int j = 1; j <= top; ++j) {
      smallest_cos[j] = SmallestFactor(a[j]);
      smallest_sin[j] = SmallestFactor(b[j]);
      bounded &= std::fabs(a[j]) <= kLargestCoefficient && std::fabs(b[j]) <= kLargestCoefficient;
    }
#endif
  }
};

#if FOURIER_X87_ARITHMETIC
// The orders 1 ... top of the partial sums of Points points, s[p] running from a_0, with the
// coefficients as double operands. The steps take their range tests once for the whole group
// when every product a_j cos, b_j sin is zero or at least 2^-64 (see the proof above) and
// every coefficient is at most 2^100, so that the sums stay far below the largest Real.
// trig[(j - 1) * Points + p] is the sine and cosine of order j at point p.
template <int Points, typename Out>
void AddPartialSumsInRegisters(const TableCoefficients& coefficients, int top,
                               const DoubleSineCosine* trig, std::array<Real, Points>& s,
                               Out& out) {
  const std::array<double, kMaxOrder + 1>&a = coefficients.a, &b = coefficients.b;
  bool vouched = coefficients.bounded;
  for (int j = 1; j <= top; ++j) {
    for (int p = 0; p < Points; ++p) {
      const DoubleSineCosine& t = trig[(j - 1) * Points + p];
      vouched &= ZeroOrBetween(t.cos, coefficients.smallest_cos[j]);
      vouched &= ZeroOrBetween(t.sin, coefficients.smallest_sin[j]);
    }
  }
  const auto step = [&](Extended sum, int j, int p) {
    const DoubleSineCosine& t = trig[(j - 1) * Points + p];
    return (sum + detail::TimesDouble(t.cos, a[j])) + detail::TimesDouble(t.sin, b[j]);
  };
  if (vouched) {
    // The split alone, unless a sum had 41 significant bits or fewer.
    std::array<Real, Points> sum = s;
    bool short_value = false;
    for (int j = 1; j <= top; ++j) {
      for (int p = 0; p < Points; ++p) {
        sum[p] = Real::StoreLongWithinRange(step(sum[p].value(), j, p), short_value);
        out(p, j, sum[p]);
      }
    }
    if (!short_value) {
      s = sum;
      return;
    }
  }
  for (int j = 1; j <= top; ++j) {
    for (int p = 0; p < Points; ++p) {
      s[p] = Real::Store(step(s[p].value(), j, p));
      out(p, j, s[p]);
    }
  }
}
#endif

#if !FOURIER_X87_EXTENDED
// The orders 1 ... top of the partial sums of Points points, the sums kept as doubles (each a
// Real, exact as a double) and each step (s + a cos) + b sin by four operations on doubles and
// Store's rounding of the result (Real::StoreNearby). That is exact when the doubles lie within 6
// places of the value Store rounds: with the exponents of the products and of s + a cos at most
// one above that of the result nearby (2^e <= |nearby| < 2^(e+1), places u = 2^(e-52)), the
// three roundings of products and sums on doubles move nearby by at most u each (and a denormal
// product by 2^-1075), the extended ones (64 bits) by at most 2^-10 u each, and the final one by
// u/2: in all less than 3.51 u + 2^-1074, below 6 u for any nearby whose rounding is in the
// storage range (u from 2^-181 on). Where the exponents or Real::StoreNearby cannot vouch, the
// step is Store's own.
template <int Points, typename Out>
void AddPartialSumsAsDoubles(const SeriesSetup& setup, const TableCoefficients& coefficients,
                             int top, const DoubleSineCosine* trig, std::array<Real, Points>& s,
                             Out& out) {
  std::array<double, Points> sum;
  for (int p = 0; p < Points; ++p) sum[p] = s[p].StoredDouble();
  const auto by_store = [&](double before, int j, const DoubleSineCosine& t) {
    const Real stored = Real::Store((Extended(before) + setup.a[j].value() * Extended(t.cos)) +
                                    setup.b[j].value() * Extended(t.sin));
    return stored.StoredDouble();
  };
  for (int j = 1; j <= top; ++j) {
    const double a = coefficients.a[j], b = coefficients.b[j];
    for (int p = 0; p < Points; ++p) {
      const DoubleSineCosine& t = trig[(j - 1) * Points + p];
      const double cosine_product = a * t.cos, sine_product = b * t.sin;
      const double first = sum[p] + cosine_product;
      const double nearby = first + sine_product;
      const std::uint64_t highest = ExponentBits(nearby) + 1;  // for the other three
      const std::uint64_t cosine_exponent = ExponentBits(cosine_product);
      const std::uint64_t first_exponent = ExponentBits(first);
      const std::uint64_t sine_exponent = ExponentBits(sine_product);
      bool doubtful =
          (cosine_exponent > highest) | (first_exponent > highest) | (sine_exponent > highest);
      const double stored = Real::StoreNearby(nearby, doubtful);
      sum[p] = doubtful ? by_store(sum[p], j, t) : stored;
      out(p, static_cast<std::size_t>(j), Real::OfStoredDouble(sum[p]));
    }
  }
  for (int p = 0; p < Points; ++p) s[p] = Real::OfStoredDouble(sum[p]);
}
#endif

// Where a table's values go, order j of point p at a time: as Reals, sums[p * orders + j].
struct SumsOut {
  Real* sums;
  std::size_t orders;
  void operator()(int p, std::size_t j, Real sum) const { sums[p * orders + j] = sum; }
};

#if FOURIER_X87_ARITHMETIC
// Or as pixel rows, rows[p * orders + j] = origin - Round(scale * sum), with scale a double
// operand (exact, as it is one), the sum still in a register; `failed` tells of a row outside the
// 32-bit range, which Round would have reported.
struct RowsOut {
  std::int64_t* rows;
  std::size_t orders;
  const double& scale;
  std::int64_t origin;
  bool failed = false;
  void operator()(int p, std::size_t j, Real sum) {
    long long rounded;  // FISTP rounds as Round does (see real.hpp)
    __asm__("fistpll %0" : "=m"(rounded) : "t"(detail::TimesDouble(sum.value(), scale)) : "st");
    const bool outside = rounded < INT32_MIN || rounded > INT32_MAX;
    failed |= outside;
    rows[p * orders + j] = origin - (outside ? 0 : rounded);
  }
};
#endif

// PartialSumsAt for `Points` points at once, their chains of additions interleaved (each a
// hundred dependent steps, which alone would leave the arithmetic units waiting).
template <typename TrigT, int Points, typename Out>
void PartialSumsOfGroup(const SeriesSetup& setup, const TableCoefficients& coefficients,
                        const Real* xs, std::size_t orders, Out& out) {
  const Extended l = setup.l.value();
  const int top = std::min<int>(static_cast<int>(orders) - 1, kMaxOrder);
  // trig[(j - 1) * Points + p]: order j at point p.
  std::array<KeptSineCosine<TrigT>, kMaxOrder * Points> trig;
  const auto count = static_cast<std::size_t>(std::max(top, 0)) * Points;
  if constexpr (kTrigTakesMany<TrigT>) {
    // Every angle ((j pi) x) / l first (x and l as double operands with the x87), then their
    // sines and cosines in one call.
    std::array<double, kMaxOrder * Points> angles{};
#if FOURIER_X87_ARITHMETIC
    std::array<double, Points> x;
    for (int p = 0; p < Points; ++p) x[p] = static_cast<double>(xs[p].value());
    const auto l_double = static_cast<double>(l);
    const auto angle = [&](Extended j_pi, int p) {
      return detail::DividedByDouble(detail::TimesDouble(j_pi, x[p]), l_double);
    };
#else
    // On doubles, where AnglesAsDoubles vouches for them, else by the extended operations.
    const ExtendedDivisor divisor(l);
    const std::array<AnglesAsDoubles::Parts, kMaxOrder + 1>& multiples = MultiplesOfPi();
    std::array<double, Points> x;
    for (int p = 0; p < Points; ++p) x[p] = static_cast<double>(xs[p].value());  // exact
    const auto l_double = static_cast<double>(l);
    for (int j = 1; j <= top; ++j) {
      const AnglesAsDoubles by_doubles(multiples[j], l_double);
      for (int p = 0; p < Points; ++p) {
        bool doubtful = !by_doubles.usable();
        const double angle = by_doubles.Of(x[p], 0.0, doubtful);
        angles[(j - 1) * Points + p] =
            doubtful ? static_cast<double>(divisor.Divide((j * kPi) * xs[p].value())) : angle;
      }
    }
#endif
#if FOURIER_X87_ARITHMETIC
    for (int j = 1; j <= top; ++j) {
      const Extended j_pi = j * kPi;
      for (int p = 0; p < Points; ++p) {
        angles[(j - 1) * Points + p] = static_cast<double>(angle(j_pi, p));
      }
    }
#endif
    TrigT::OfMany(std::span(angles).first(count), trig.data());
  } else {
    for (int j = 1; j <= top; ++j) {
      for (int p = 0; p < Points; ++p) {
        trig[(j - 1) * Points + p] = KeptOf<TrigT>(((j * kPi) * xs[p].value()) / l);
      }
    }
  }
  std::array<Real, Points> s;
  for (int p = 0; p < Points; ++p) out(p, 0, s[p] = setup.a[0]);
#if FOURIER_X87_ARITHMETIC
  if constexpr (kTrigGivesDoubles<TrigT>) {
    AddPartialSumsInRegisters<Points>(coefficients, top, trig.data(), s, out);
  } else
#elif !FOURIER_X87_EXTENDED
  if constexpr (kTrigGivesDoubles<TrigT>) {
    AddPartialSumsAsDoubles<Points>(setup, coefficients, top, trig.data(), s, out);
  } else
#endif
  {
    for (int j = 1; j <= top; ++j) {
      const Extended a = setup.a[j].value(), b = setup.b[j].value();
      for (int p = 0; p < Points; ++p) {
        const KeptSineCosine<TrigT>& t = trig[(j - 1) * Points + p];
        s[p] = Real::Store((s[p].value() + (a * t.cos)) + (b * t.sin));
        out(p, static_cast<std::size_t>(j), s[p]);
      }
    }
  }
  for (int p = 0; p < Points; ++p) {
    for (std::size_t j = top + 1; j < orders; ++j) out(p, j, s[p]);
  }
}

}  // namespace

namespace {

// The table of xs, kGroup points at a time and the rest one by one, the values of the points from
// p on going to out_at(p).
template <typename OutAt>
void TableInGroups(const SeriesSetup& setup, std::span<const Real> xs, std::size_t orders,
                   OutAt out_at) {
  constexpr std::size_t kGroup = 4;
  const TableCoefficients coefficients(setup,
                                       std::min<int>(static_cast<int>(orders) - 1, kMaxOrder));
  std::size_t p = 0;
  for (; p + kGroup <= xs.size(); p += kGroup) {
    PartialSumsOfGroup<Trig, kGroup>(setup, coefficients, &xs[p], orders, out_at(p));
  }
  for (; p < xs.size(); ++p) {
    PartialSumsOfGroup<Trig, 1>(setup, coefficients, &xs[p], orders, out_at(p));
  }
}

}  // namespace

void PartialSumsAt(const SeriesSetup& setup, std::span<const Real> xs, std::span<Real> sums) {
  if (xs.empty()) return;
  const std::size_t orders = sums.size() / xs.size();
  if (orders == 0) return;
  SumsOut out{sums.data(), orders};
  TableInGroups(setup, xs, orders, [&](std::size_t p) -> SumsOut& {
    out.sums = &sums[p * orders];
    return out;
  });
}

bool PartialSumRowsAt(const SeriesSetup& setup, std::span<const Real> xs, Extended scale,
                      std::int64_t origin, std::span<std::int64_t> rows) {
#if FOURIER_X87_ARITHMETIC
  if constexpr (kTrigGivesDoubles<Trig>) {
    const auto scale_double = static_cast<double>(scale);
    if (xs.empty() || static_cast<Extended>(scale_double) != scale) return false;
    const std::size_t orders = rows.size() / xs.size();
    if (orders == 0) return true;
    RowsOut out{rows.data(), orders, scale_double, origin};
    TableInGroups(setup, xs, orders, [&](std::size_t p) -> RowsOut& {
      out.rows = &rows[p * orders];
      return out;
    });
    return !out.failed;
  }
#endif
  static_cast<void>(setup), static_cast<void>(xs), static_cast<void>(scale);
  static_cast<void>(origin), static_cast<void>(rows);
  return false;
}

Real Coefficient(const SeriesSetup& setup, std::int16_t kind, std::int16_t k) {
  return CoefficientWith<Trig>(setup, kind, k);
}

HarmonicPair Harmonics(const SeriesSetup& setup, std::int16_t k, StopToken stop,
                       void (*between_runs)()) {
  return HarmonicsWith<Trig>(setup, k, stop, between_runs);
}

Real PartialSum(const SeriesSetup& setup, Real x, std::int16_t k) {
  return PartialSumWith<Trig>(setup, x, k);
}

void PartialSums(const SeriesSetup& setup, Real x, std::span<Real> sums) {
  PartialSumsWith<Trig>(setup, x, sums);
}

#define FOURIER_INSTANTIATE(TrigT)                                                        \
  template HarmonicPair HarmonicsWith<TrigT>(const SeriesSetup&, std::int16_t, StopToken, \
                                             void (*)());                                 \
  template Real CoefficientWith<TrigT>(const SeriesSetup&, std::int16_t, std::int16_t);   \
  template Real PartialSumWith<TrigT>(const SeriesSetup&, Real, std::int16_t);            \
  template void PartialSumsWith<TrigT>(const SeriesSetup&, Real, std::span<Real>);
FOURIER_INSTANTIATE(PortableTrig)
FOURIER_INSTANTIATE(LibraryTrig)
FOURIER_INSTANTIATE(DoubleTrig)
#if FOURIER_X87_EXTENDED && (defined(__x86_64__) || defined(__i386__))
FOURIER_INSTANTIATE(X87Trig)
#endif
#undef FOURIER_INSTANTIATE

}  // namespace fourier
