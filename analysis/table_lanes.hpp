// A table of partial sums eight points at a time, the points in the lanes of vector registers
// (eight with AVX-512, four with AVX2, two elsewhere): the angles ((j pi) x) / l as
// AnglesAsDoubles finds them, and the steps (s + a_j cos) + b_j sin on doubles, rounded as Store
// rounds where the proof below vouches, by Store itself where it does not. The same bits as the
// procedures of series.cpp, in both arithmetics.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/angle_lanes.hpp"
#include "analysis/lanes.hpp"
#include "analysis/real.hpp"
#include "analysis/series.hpp"

namespace fourier::kernel::table_lanes {

// How many points a group takes.
inline constexpr int kPoints = 8;

// What the lanes take of a table, found once for all its groups: each order's angle as
// AnglesAsDoubles takes it (usable, or every angle of that order left to the extended
// operations), and the coefficients as doubles (exact: each is a Real).
struct Table {
  std::array<AnglesAsDoubles::Doubles, kMaxOrder + 1> angles{};
  std::array<bool, kMaxOrder + 1> usable{};
  std::array<double, kMaxOrder + 1> a{}, b{};
  int angle_width = angle_lanes::Width(), step_width = lanes::Width();

  Table(const SeriesSetup& setup, int top) {
    const auto l = static_cast<double>(setup.l.value());
    for (int j = 1; j <= top; ++j) {
      const AnglesAsDoubles by(MultiplesOfPi()[j], l);
      angles[j] = by.doubles();
      usable[j] = by.usable();
      a[j] = setup.a[j].StoredDouble();
      b[j] = setup.b[j].StoredDouble();
    }
  }
};

// The angles of orders 1 ... top at the group's points x[0 ... 7], angles[(j - 1) * 8 + p], the
// sign of doubt[(j - 1) * 8 + p] set where AnglesAsDoubles cannot vouch (each lane its Of(x, 0)).
template <typename D, typename I, typename U, int W, typename Error>
[[gnu::always_inline]] inline void AnglesOfWidth(const Table& table, const double* x, int top,
                                                 double* angles, std::int64_t* doubt,
                                                 const Error& error) {
  constexpr int kRegisters = kPoints / W;
  D xs[kRegisters];
  for (int g = 0; g < kRegisters; ++g) std::memcpy(&xs[g], &x[g * W], sizeof(D));
  for (int j = 1; j <= top; ++j) {
    for (int g = 0; g < kRegisters; ++g) {
      D angle;
      I lanes_doubt{};
      angle_lanes::AnglesOfDoubles<D, I, U>(table.angles[j], xs[g], D{}, angle, lanes_doubt, error);
      std::memcpy(&angles[(j - 1) * kPoints + g * W], &angle, sizeof angle);
      std::memcpy(&doubt[(j - 1) * kPoints + g * W], &lanes_doubt, sizeof lanes_doubt);
    }
  }
}

inline void AnglesOfTwo(const Table& table, const double* x, int top, double* angles,
                        std::int64_t* doubt) {
  AnglesOfWidth<lanes::Double2, lanes::Mask2, lanes::Bits2, 2>(table, x, top, angles, doubt,
                                                               angle_lanes::BySplit{});
}
#if defined(__x86_64__)
[[gnu::target("avx2,fma")]] inline void AnglesOfFour(const Table& table, const double* x, int top,
                                                     double* angles, std::int64_t* doubt) {
  AnglesOfWidth<lanes::Double4, lanes::Mask4, lanes::Bits4, 4>(table, x, top, angles, doubt,
                                                               angle_lanes::Fused4{});
}
[[gnu::target("avx512f,avx512dq,fma")]] inline void AnglesOfEight(const Table& table,
                                                                  const double* x, int top,
                                                                  double* angles,
                                                                  std::int64_t* doubt) {
  AnglesOfWidth<lanes::Double8, lanes::Mask8, lanes::Bits8, 8>(table, x, top, angles, doubt,
                                                               angle_lanes::Fused8{});
}
#endif

// The angles of orders 1 ... top at the group's points xs, into angles[(j - 1) * 8 + p]: in the
// widest lanes the processor has, and by the extended operations where the lanes cannot vouch.
inline void Angles(const SeriesSetup& setup, const Table& table, const Real* xs, int top,
                   double* angles) {
  std::array<double, kPoints> x;
  for (int p = 0; p < kPoints; ++p) x[p] = xs[p].StoredDouble();  // exact
  std::array<std::int64_t, kMaxOrder * kPoints> doubt;            // written before read
#if defined(__x86_64__)
  if (table.angle_width == 8) {
    AnglesOfEight(table, x.data(), top, angles, doubt.data());
  } else if (table.angle_width == 4) {
    AnglesOfFour(table, x.data(), top, angles, doubt.data());
  } else
#endif
  {
    AnglesOfTwo(table, x.data(), top, angles, doubt.data());
  }
  const Extended l = setup.l.value();
  for (int j = 1; j <= top; ++j) {
    for (int p = 0; p < kPoints; ++p) {
      const std::size_t at = static_cast<std::size_t>(j - 1) * kPoints + p;
      if (doubt[at] < 0 || !table.usable[j]) {
        angles[at] = static_cast<double>(((j * kPi) * xs[p].value()) / l);
      }
    }
  }
}

// Why the steps may be taken on doubles. The sums are kept as doubles (each a Real, exact as a
// double) and each step (s + a cos) + b sin is four operations on doubles and Store's rounding
// of the result (lanes::StoreNearby, Real::StoreNearby's own). That is exact when the doubles lie
// within 6 places of the value Store rounds: with the exponents of the products and of s + a cos
// at most one above that of the result nearby (2^e <= |nearby| < 2^(e+1), places u = 2^(e-52)),
// the three roundings of products and sums on doubles move nearby by at most u each (and a
// denormal product by 2^-1075), the extended ones (64 bits) by at most 2^-10 u each, and the
// final one by u/2: in all less than 3.51 u + 2^-1074, below 6 u for any nearby whose rounding
// is in the storage range (u from 2^-181 on). Where the exponents or StoreNearby cannot vouch,
// the step is Store's own: exact(before, j, p).
template <typename D, typename I, typename U, int W, typename Exact, typename Out>
[[gnu::always_inline]] inline void StepsOfWidth(const Table& table, int top,
                                                const DoubleSineCosine* trig, double* sums,
                                                const Exact& exact, Out& out) {
  constexpr int kRegisters = kPoints / W;
  D s[kRegisters];
  for (int g = 0; g < kRegisters; ++g) std::memcpy(&s[g], &sums[g * W], sizeof(D));
  std::array<double, kPoints> values;  // written before read
  for (int j = 1; j <= top; ++j) {
    const D a = D{} + table.a[j], b = D{} + table.b[j];
    for (int g = 0; g < kRegisters; ++g) {
      D sine, cosine, next;
      lanes::SplitPairs(&trig[(j - 1) * kPoints + g * W], sine, cosine);
      I doubt{};
      lanes::StepOfProducts<D, I, U>(s[g], cosine, sine, a, b, next, doubt);
      if (lanes::AnySign(doubt)) [[unlikely]] {
        for (int lane = 0; lane < W; ++lane) {
          if (doubt[lane] < 0) next[lane] = exact(s[g][lane], j, g * W + lane);
        }
      }
      s[g] = next;
      std::memcpy(&values[g * W], &next, sizeof next);
    }
    for (int p = 0; p < kPoints; ++p)
      out(p, static_cast<std::size_t>(j), Real::OfStoredDouble(values[p]));
  }
  for (int g = 0; g < kRegisters; ++g) std::memcpy(&sums[g * W], &s[g], sizeof(D));
}

template <typename Exact, typename Out>
void StepsOfTwo(const Table& table, int top, const DoubleSineCosine* trig, double* sums,
                const Exact& exact, Out& out) {
  StepsOfWidth<lanes::Double2, lanes::Mask2, lanes::Bits2, 2>(table, top, trig, sums, exact, out);
}
#if defined(__x86_64__)
template <typename Exact, typename Out>
[[gnu::target("avx2")]] void StepsOfFour(const Table& table, int top, const DoubleSineCosine* trig,
                                         double* sums, const Exact& exact, Out& out) {
  StepsOfWidth<lanes::Double4, lanes::Mask4, lanes::Bits4, 4>(table, top, trig, sums, exact, out);
}
template <typename Exact, typename Out>
[[gnu::target("avx512f,avx512dq")]] void StepsOfEight(const Table& table, int top,
                                                      const DoubleSineCosine* trig, double* sums,
                                                      const Exact& exact, Out& out) {
  StepsOfWidth<lanes::Double8, lanes::Mask8, lanes::Bits8, 8>(table, top, trig, sums, exact, out);
}
#endif

// The orders 1 ... top of the partial sums of the group's eight points from the sines and
// cosines trig[(j - 1) * 8 + p], s[p] running from a_0, each value handed to out(p, j, sum).
template <typename Out>
void AddPartialSums(const SeriesSetup& setup, const Table& table, int top,
                    const DoubleSineCosine* trig, std::array<Real, kPoints>& s, Out& out) {
  std::array<double, kPoints> sums;
  for (int p = 0; p < kPoints; ++p) sums[p] = s[p].StoredDouble();
  const auto exact = [&](double before, int j, int p) {
    const DoubleSineCosine& t = trig[(j - 1) * kPoints + p];
    return Real::Store((Extended(before) + setup.a[j].value() * Extended(t.cos)) +
                       setup.b[j].value() * Extended(t.sin))
        .StoredDouble();
  };
#if defined(__x86_64__)
  if (table.step_width == 8) {
    StepsOfEight(table, top, trig, sums.data(), exact, out);
  } else if (table.step_width == 4) {
    StepsOfFour(table, top, trig, sums.data(), exact, out);
  } else
#endif
  {
    StepsOfTwo(table, top, trig, sums.data(), exact, out);
  }
  for (int p = 0; p < kPoints; ++p) s[p] = Real::OfStoredDouble(sums[p]);
}

}  // namespace fourier::kernel::table_lanes
