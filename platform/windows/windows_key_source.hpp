// Keys from standard input on Windows: the console's key events, or the bytes of a pipe or a
// file; with a window's keys joined to them.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/text_console/codeset.hpp"
#include "platform/text_console/key_source.hpp"
#include "platform/text_console/keys.hpp"
#include "platform/windows/key_mailbox.hpp"
#include "platform/windows/utf16_keys.hpp"
#include "platform/windows/windows_session.hpp"

namespace fourier {

// The bytes of an input that tells no count of what it holds (wine's pipes from Unix, a FIFO or
// a shell's pipe; a device), read on a thread of their own: a read of it waits as long as its
// writer keeps it open and silent, and no such wait may hold up the program, which draws and
// watches its window meanwhile. It reads ahead up to a bound.
class StreamReader {
 public:
  explicit StreamReader(HANDLE input);
  // The thread may still be inside a read that never ends: it is left to the end of the
  // process, with what it shares.
  ~StreamReader() = default;
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  // The bytes read and not yet taken; `ended` once the end has come after them.
  std::string Take(bool& ended);
  // Signalled when bytes or the end have come, for a wait on it with other handles.
  HANDLE arrived() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// From a console, each key as it is pressed (without echo); from a pipe or a file, the bytes
// (read as they come, never waiting for them) decoded as UTF-8, with CR, LF and CR LF one Enter
// each, as on every other system. Keys that arrive before they are asked for are kept, up to a
// bound, in the order they came. A wait ends without a key (nullopt) when Ctrl-Break came as a
// control event, and now and then anyway.
//
// A window's keys can be joined: they come before those that follow on standard input, and
// while the window is open the end of standard input is not the end of the keys.
class WindowsKeySource : public KeySource {
 public:
  WindowsKeySource(HANDLE input, StreamKind kind, HANDLE break_event, const Codeset& codeset);

  std::optional<Key> Read() override;
  std::optional<Key> ReadIfReady() override;

  // The window's mailbox (nullptr: none any more).
  void Join(KeyMailbox* window) { window_ = window; }

 private:
  enum class Waited { kInput, kWindow, kOther };
  // Waits up to the look-around time for standard input, the window's keys or a Ctrl-Break
  // (kOther, as is the end of the time).
  Waited Wait();
  bool InputReady();
  // The handle that a wait for standard input waits on (nullptr: none, it is looked at).
  HANDLE WaitableInput() const;
  // Takes what standard input has (never waiting), decoded into keys.
  void Fill();
  void FillFromTerminal();
  void FillFromBytes();
  void FillFromReader();
  std::optional<Key> TakeDecoded();

  HANDLE input_;
  StreamKind kind_;
  HANDLE break_event_;
  bool ended_;
  KeyDecoder bytes_;
  Utf16Keys utf16_keys_;
  std::deque<Key> keys_;                  // from the console's events
  std::unique_ptr<StreamReader> reader_;  // for an input that tells no count of its bytes
  KeyMailbox* window_ = nullptr;
};

}  // namespace fourier
