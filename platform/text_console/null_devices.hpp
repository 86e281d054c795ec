// Devices for a run that nobody watches (the benchmark, the icon made at build time): keys that
// end at once, text that goes nowhere, sleeps that take no time.
#pragma once

#include <optional>
#include <string_view>

#include "platform/text_console/console.hpp"
#include "platform/text_console/key_source.hpp"
#include "platform/text_console/text_output.hpp"

namespace fourier {

// The end of the input at the first read; nothing typed ahead.
class NoKeys : public KeySource {
 public:
  std::optional<Key> Read() override { return Key::End(); }
  std::optional<Key> ReadIfReady() override { return std::nullopt; }
};

class NoOutput : public TextOutput {
 public:
  void Clear() override {}
  void Write(std::string_view) override {}
  void Flush() override {}
};

class NoClock : public Clock {
 public:
  void SleepMs(int) override {}
};

}  // namespace fourier
