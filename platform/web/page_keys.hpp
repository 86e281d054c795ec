// Keys typed in the web page's terminal (and a click on its picture, which is Enter).
#pragma once

#include <optional>

#include "platform/text_console/codeset.hpp"
#include "platform/text_console/key_source.hpp"
#include "platform/text_console/keys.hpp"

namespace fourier {

// Keys from the page, decoded from the UTF-8 bytes its terminal widget sends by the same key
// decoder as a terminal's. The widget sends each key's bytes together, so an escape with nothing
// after it is a lone Esc. A wait sleeps until a key is typed, the page running meanwhile; the
// page's input never ends.
class PageKeySource : public KeySource {
 public:
  explicit PageKeySource(const Codeset& codeset) : decoder_(codeset, KeyDecoder::Bytes::kUtf8) {}

  std::optional<Key> Read() override;
  std::optional<Key> ReadIfReady() override;

 private:
  void Fill();

  KeyDecoder decoder_;
};

}  // namespace fourier
