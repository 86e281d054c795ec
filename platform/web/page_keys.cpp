// The page's typed text and picture clicks turned into the console's keys, waiting in the page.
#include "platform/web/page_keys.hpp"

#include <array>

#include "platform/web/page.hpp"

namespace fourier {
namespace {

constexpr int kWaitStepMs = 100;              // a wait's step; a key typed ends it at once
constexpr std::size_t kReadAheadKeys = 4096;  // keys kept before they are asked for

}  // namespace

void PageKeySource::Fill() {
  std::array<unsigned char, 256> bytes;
  while (decoder_.size() < kReadAheadKeys) {
    const std::size_t count = page::TakeInput(bytes);
    if (count == 0) break;
    for (std::size_t i = 0; i < count; ++i) decoder_.Feed(bytes[i]);
  }
  if (decoder_.pending() && !page::InputWaiting()) decoder_.Flush();
}

std::optional<Key> PageKeySource::Read() {
  for (;;) {
    Fill();
    if (!decoder_.empty()) return decoder_.Take();
    page::SleepUntilTyped(kWaitStepMs);
  }
}

std::optional<Key> PageKeySource::ReadIfReady() {
  Fill();
  return decoder_.Take();
}

}  // namespace fourier
