// Fuzz target: the emulated extended arithmetic against the x87 itself. Every operation the
// program performs (+, -, *, / and the division by a divisor's reciprocal, on SoftExtended and
// on values taken apart, comparisons, conversions from integers and doubles, to double, the
// rounding to storage precision and Round) must give the same bits on the same operands.
// The operands are shaped to reach the hard cases: exponents close together (ties at the 64th
// bit, cancellation), sparse significands, results near 2^-16382 and 2^16384, near the range of
// Real, zeros of both signs, infinities, 32-bit integers and doubles.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/real.hpp"
#include "analysis/soft_extended.hpp"
#include "fuzz/fuzz_support.hpp"

static_assert(LDBL_MANT_DIG == 64, "the emulation is held against the x87's long double");

namespace {

using fourier::SoftExtended;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint64_t Take(int count) {  // little-endian, zero past the end
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
      value |= std::uint64_t{at_ < size_ ? data_[at_] : std::uint8_t{0}} << (8 * i);
      ++at_;
    }
    return value;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Operand {
  long double hardware;
  SoftExtended soft;
};

Operand FromBits(std::uint64_t significand, std::uint16_t sign_exponent) {
  // Only the forms x87 arithmetic produces: the integer bit set exactly when the exponent is not 0.
  if ((sign_exponent & 0x7FFF) == 0) {
    significand &= ~(std::uint64_t{1} << 63);
  } else {
    significand |= std::uint64_t{1} << 63;
  }
  long double hardware = 0;
  std::memcpy(&hardware, &significand, 8);
  std::memcpy(reinterpret_cast<char*>(&hardware) + 8, &sign_exponent, 2);
  return {hardware, SoftExtended::FromBits(significand, sign_exponent)};
}

// A significand with few bits set, or runs of ones: such operands meet exact halves.
std::uint64_t SparseSignificand(Bytes& bytes) {
  const std::uint64_t choice = bytes.Take(1);
  std::uint64_t bits = std::uint64_t{1} << 63;
  for (std::uint64_t i = 0; i < (choice & 3); ++i) bits |= std::uint64_t{1} << bytes.Take(1) % 64;
  if (choice & 4) bits |= (std::uint64_t{1} << bytes.Take(1) % 64) - 1;  // a run of ones
  if (choice & 8) bits = ~bits | (std::uint64_t{1} << 63);
  return bits;
}

int Centre(std::uint64_t choice) {
  constexpr int kCentres[] = {0, 1 - 16383, 16383, -128, 126, -64, 64, -16383 + 64};
  return kCentres[choice % 8];
}

Operand Make(Bytes& bytes, const Operand& previous) {
  const std::uint64_t kind = bytes.Take(1);
  const std::uint16_t sign = (kind & 0x80) ? 0x8000 : 0;
  switch (kind % 8) {
    case 0:  // any bits
      return FromBits(bytes.Take(8), static_cast<std::uint16_t>(bytes.Take(2)));
    case 1: {  // near a chosen exponent
      const int exponent = 16383 + Centre(bytes.Take(1)) + static_cast<std::int8_t>(bytes.Take(1));
      const std::uint64_t significand = (kind & 0x40) ? bytes.Take(8) : SparseSignificand(bytes);
      if (exponent <= 0) return FromBits(significand >> std::min(63, 1 - exponent), sign);
      return FromBits(significand, static_cast<std::uint16_t>(sign | std::min(exponent, 0x7FFE)));
    }
    case 2: {  // near the previous operand: ties and cancellation in sums
      const int base = previous.soft.sign_exponent() & 0x7FFF;
      const int exponent = base - static_cast<int>(bytes.Take(1) % 80) + 8;
      const std::uint64_t significand =
          (kind & 0x40) ? previous.soft.significand() ^ (bytes.Take(2) << bytes.Take(1) % 56)
                        : SparseSignificand(bytes);
      if (exponent <= 0) return FromBits(significand >> std::min(63, 1 - exponent), sign);
      return FromBits(significand, static_cast<std::uint16_t>(sign | std::min(exponent, 0x7FFE)));
    }
    case 3:
      return FromBits(0, sign);  // zeros of both signs
    case 4: {                    // integers up to 32 bits
      const auto i = static_cast<std::int32_t>(bytes.Take(4));
      return {static_cast<long double>(i), SoftExtended(i)};
    }
    case 5: {  // doubles, denormal ones among them
      double d = 0;
      const std::uint64_t bits = bytes.Take(8);
      std::memcpy(&d, &bits, 8);
      return {static_cast<long double>(d), SoftExtended(d)};
    }
    case 6:  // infinities and NaNs
      return FromBits(bytes.Take(8) & ((kind & 0x40) ? ~std::uint64_t{0} : std::uint64_t{0}),
                      static_cast<std::uint16_t>(sign | 0x7FFF));
    default: {  // 64-bit integers
      const auto i = static_cast<std::int64_t>(bytes.Take(8));
      return {static_cast<long double>(i), SoftExtended(i)};
    }
  }
}

bool SameBits(long double hardware, SoftExtended soft) {
  if (std::isnan(hardware) || soft.is_nan()) return std::isnan(hardware) && soft.is_nan();
  std::uint64_t significand = 0;
  std::uint16_t sign_exponent = 0;
  std::memcpy(&significand, &hardware, 8);
  std::memcpy(&sign_exponent, reinterpret_cast<const char*>(&hardware) + 8, 2);
  return significand == soft.significand() && sign_exponent == soft.sign_exponent();
}

bool SameBits(double hardware, double soft) {
  if (std::isnan(hardware) || std::isnan(soft)) return std::isnan(hardware) && std::isnan(soft);
  return std::bit_cast<std::uint64_t>(hardware) == std::bit_cast<std::uint64_t>(soft);
}

void CheckArithmetic(const Operand& a, const Operand& b) {
  fourier::fuzz::Check(SameBits(a.hardware + b.hardware, a.soft + b.soft));
  fourier::fuzz::Check(SameBits(a.hardware - b.hardware, a.soft - b.soft));
  fourier::fuzz::Check(SameBits(a.hardware * b.hardware, a.soft * b.soft));
  fourier::fuzz::Check(SameBits(a.hardware / b.hardware, a.soft / b.soft));
  // The same division by b's reciprocal.
  fourier::fuzz::Check(
      SameBits(a.hardware / b.hardware, SoftExtended::Divisor(b.soft).Divide(a.soft)));
  fourier::fuzz::Check(SameBits(-a.hardware, -a.soft));
}

// The operations on values taken apart give the hardware's bits wherever they do not call the
// result unusual, and call it unusual wherever the hardware's is not a normal value.
void CheckApart(const Operand& a, const Operand& b) {
  bool unusual = false;
  const SoftExtended::Apart x = SoftExtended::TakeApart(a.soft, unusual);
  const SoftExtended::Apart y = SoftExtended::TakeApart(b.soft, unusual);
  if (unusual) return;
  const auto check = [](long double hardware, SoftExtended::Apart apart, bool apart_unusual) {
    const bool normal = std::isnormal(hardware);
    fourier::fuzz::Check(apart_unusual || normal);
    if (!apart_unusual) fourier::fuzz::Check(SameBits(hardware, SoftExtended::PutTogether(apart)));
  };
  bool times = false, plus = false, over = false;
  check(a.hardware * b.hardware, SoftExtended::Times(x, y, times), times);
  check(a.hardware + b.hardware, SoftExtended::Plus(x, y, plus), plus);
  check(a.hardware / b.hardware, SoftExtended::Divisor(b.soft).Over(x, over), over);
  // The storage rounding on the parts, against frexp and ldexp.
  long double portable = 0;
  const bool in_range = fourier::detail::RoundToStoragePortable(a.hardware, portable) ==
                        fourier::detail::StoreOutcome::kValue;
  bool outside = false;
  const SoftExtended::Apart stored = fourier::detail::RoundApartToStorage(x, outside);
  fourier::fuzz::Check(outside != in_range);
  if (!outside) fourier::fuzz::Check(SameBits(portable, SoftExtended::PutTogether(stored)));
  // To double and back.
  bool to_double = false;
  const double d = SoftExtended::ToDouble(x, to_double);
  fourier::fuzz::Check(to_double || std::isnormal(static_cast<double>(a.hardware)));
  if (!to_double) {
    fourier::fuzz::Check(SameBits(static_cast<double>(a.hardware), d));
    bool from_double = false;
    const SoftExtended::Apart back = SoftExtended::FromDouble(d, from_double);
    fourier::fuzz::Check(!from_double &&
                         SameBits(static_cast<long double>(d), SoftExtended::PutTogether(back)));
  }
}

void CheckComparisons(const Operand& a, const Operand& b) {
  fourier::fuzz::Check((a.hardware == b.hardware) == (a.soft == b.soft));
  fourier::fuzz::Check((a.hardware != b.hardware) == (a.soft != b.soft));
  fourier::fuzz::Check((a.hardware < b.hardware) == (a.soft < b.soft));
  fourier::fuzz::Check((a.hardware <= b.hardware) == (a.soft <= b.soft));
  fourier::fuzz::Check((a.hardware > b.hardware) == (a.soft > b.soft));
  fourier::fuzz::Check((a.hardware >= b.hardware) == (a.soft >= b.soft));
}

// Round as the program does it on the x87, ending in run-time error 207 outside 32 bits.
bool HardwareRound(long double x, std::int32_t& rounded) {
  try {
    rounded = fourier::Round(x);
    return true;
  } catch (const fourier::ProgramExit& exit) {
    fourier::fuzz::Check(exit.code == 207);
    return false;
  }
}

void CheckConversions(const Operand& a) {
  fourier::fuzz::Check(SameBits(static_cast<double>(a.hardware), static_cast<double>(a.soft)));
  fourier::fuzz::Check(SameBits(static_cast<long double>(a.soft), a.soft));

  std::int32_t by_hardware = 0, by_soft = 0;
  const bool hardware_ok = HardwareRound(a.hardware, by_hardware);
  const bool soft_ok = a.soft.RoundToInt32(by_soft);
  fourier::fuzz::Check(hardware_ok == soft_ok);
  fourier::fuzz::Check(!hardware_ok || by_hardware == by_soft);

  // The rounding to storage precision on the emulated bits against frexp and ldexp.
  long double portable = 0;
  const auto expected = fourier::detail::RoundToStoragePortable(a.hardware, portable);
  std::uint64_t significand = a.soft.significand();
  std::uint16_t sign_exponent = a.soft.sign_exponent();
  fourier::fuzz::Check(fourier::detail::RoundToStorageBits(significand, sign_exponent) == expected);
  if (expected == fourier::detail::StoreOutcome::kValue) {
    fourier::fuzz::Check(SameBits(portable, SoftExtended::FromBits(significand, sign_exponent)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fourier::fuzz::QuietReports quiet;
  fourier::SetRunErrorSink(&quiet);
  Bytes bytes(data, size);
  Operand previous{1.0L, SoftExtended(1)};
  while (!bytes.empty()) {
    const Operand a = Make(bytes, previous);
    const Operand b = Make(bytes, a);
    CheckArithmetic(a, b);
    CheckArithmetic(b, a);
    CheckComparisons(a, b);
    CheckApart(a, b);
    CheckConversions(a);
    // A result fed back in, as the program's expressions do.
    const Operand sum{a.hardware + b.hardware, a.soft + b.soft};
    CheckArithmetic(sum, b);
    CheckConversions(sum);
    previous = sum;
  }
  return 0;
}
