// The bits of a value read as another type of the same size.
#pragma once

#include <type_traits>

namespace fourier {

// What std::bit_cast does, also where the standard library lacks it (the web build's libc++):
// the compilers' builtin, which is what std::bit_cast is made of anyway.
template <typename To, typename From>
constexpr To BitCast(const From& from) {
  static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
                std::is_trivially_copyable_v<From>);
  return __builtin_bit_cast(To, from);
}

}  // namespace fourier
