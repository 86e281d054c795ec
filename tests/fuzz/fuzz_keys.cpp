// Fuzz target: bytes into keys. The keys must not depend on how the bytes arrive.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/text_console/keys.hpp"

namespace {

using fourier::Codeset;
using fourier::Key;
using fourier::KeyDecoder;
using fourier::fuzz::Check;

std::vector<Key> Drain(KeyDecoder& decoder, std::vector<Key> keys = {}) {
  while (const auto key = decoder.Take()) keys.push_back(*key);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Codeset utf8("UTF-8");
  KeyDecoder whole(utf8);
  for (std::size_t i = 0; i < size; ++i) whole.Feed(data[i]);
  whole.Flush();
  const std::vector<Key> keys = Drain(whole);

  // The same bytes in pieces, the keys taken out between them.
  KeyDecoder pieces(utf8);
  std::vector<Key> pieced;
  const std::size_t piece = size > 0 ? data[0] % 7 + 1 : 1;
  for (std::size_t i = 0; i < size; ++i) {
    pieces.Feed(data[i]);
    if ((i + 1) % piece == 0) pieced = Drain(pieces, std::move(pieced));
  }
  pieces.Flush();
  pieced = Drain(pieces, std::move(pieced));

  Check(keys == pieced);
  Check(keys.size() <= size + 1);
  for (const Key& key : keys) {
    Check(key.kind == Key::Kind::kChar || key.kind == Key::Kind::kNoCode);
    Check(!key.Is('\n'));  // every line end is Enter (CR)
    Check(key.kind == Key::Kind::kChar || key.code == 0);
  }
  return 0;
}
