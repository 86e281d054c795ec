// The names of the places pictures can be shown and of the terminals' picture protocols: one
// table each, which the option parser and its messages read. No device is needed to name them.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace fourier {

enum class DisplayKind { kAuto, kTerminal, kWindow, kNone };

enum class TerminalProtocol { kKitty, kSixel, kIterm2, kSymbols };

template <typename Value>
struct NamedValue {
  std::string_view name;
  Value value;
};

inline constexpr NamedValue<DisplayKind> kDisplayKinds[] = {
    {"auto", DisplayKind::kAuto},
    {"terminal", DisplayKind::kTerminal},
    {"window", DisplayKind::kWindow},
    {"none", DisplayKind::kNone},
};

// "auto" is no protocol: the terminal's is detected.
inline constexpr std::string_view kDetectedProtocol = "auto";
inline constexpr NamedValue<TerminalProtocol> kTerminalProtocols[] = {
    {"kitty", TerminalProtocol::kKitty},
    {"sixel", TerminalProtocol::kSixel},
    {"iterm2", TerminalProtocol::kIterm2},
    {"symbols", TerminalProtocol::kSymbols},
};

// The value of that name in the table, or nullopt.
template <typename Value>
std::optional<Value> FindNamed(std::span<const NamedValue<Value>> table, std::string_view name) {
  for (const NamedValue<Value>& entry : table) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

inline std::optional<DisplayKind> ParseDisplayKind(std::string_view name) {
  return FindNamed<DisplayKind>(kDisplayKinds, name);
}

// "auto" gives nullopt with ok = true: the protocol is detected.
inline std::optional<TerminalProtocol> ParseTerminalProtocol(std::string_view name, bool& ok) {
  const std::optional<TerminalProtocol> protocol =
      FindNamed<TerminalProtocol>(kTerminalProtocols, name);
  ok = protocol.has_value() || name == kDetectedProtocol;
  return protocol;
}

}  // namespace fourier
