// Keys from a file descriptor (standard input: a terminal, a pipe or a file), decoded into keys.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/answer_splitter.hpp"
#include "platform/text_console/key_source.hpp"
#include "platform/text_console/keys.hpp"

namespace fourier {

// Keys from a file descriptor. On a terminal an escape that no other byte follows within a
// short pause is a lone Esc; elsewhere the next byte (or the end) decides. Keys that arrive
// before they are asked for are kept, up to a bound, in the order they came.
//
// A second source of keys (a window's keyboard) can be joined: while a pump is set, a wait
// calls it every few milliseconds, and the keys it injects come before those that follow on the
// descriptor. While the other source is open, the end of this input is not the end of the keys.
class FdKeySource : public KeySource {
 public:
  FdKeySource(int fd, bool is_terminal, const Codeset& codeset);
  // Waits for the answers still due (AwaitAnswersDue).
  ~FdKeySource() override;
  FdKeySource(const FdKeySource&) = delete;
  FdKeySource& operator=(const FdKeySource&) = delete;

  std::optional<Key> Read() override;
  std::optional<Key> ReadIfReady() override;

  class Pump {
   public:
    virtual ~Pump() = default;
    virtual void PumpKeys(FdKeySource& keys) = 0;  // may Inject keys
    virtual bool KeepsInputOpen() const = 0;
  };
  void SetPump(Pump* pump) { pump_ = pump; }
  // While it waits for keys, watches this output too: when its reader goes away (a closed pipe,
  // a hung-up terminal) the wait ends with OutputClosed.
  void WatchOutput(int fd) { output_fd_ = fd; }
  void Inject(Key key) { injected_.push_back(key); }

  // For a text output that is blocked meanwhile: whether a Ctrl-C is among the keys typed so
  // far (read without waiting, and kept for Read), and the input to watch for more (-1 once it
  // has ended or as many keys are kept as it may keep).
  bool CtrlCTyped();
  int InputToWatch() const;
  // Decodes UTF-8 text (from a window) into injected keys.
  void InjectText(std::string_view utf8);

  // Whether this input is the terminal that `output_fd` writes to: only then do the answers to
  // a question written there come back here.
  bool IsTerminalOf(int output_fd) const;
  // Reads the terminal's answers to a question for at most `timeout_ms`, until `complete` holds
  // for the answers so far, and returns them: the sequences a terminal answers with (ESC [ ? up
  // to a final byte, ESC _ G up to ESC \), which no key sends. The keys typed meanwhile are kept,
  // in order, for Read. Until `complete` holds, the answers are still due: those that come later
  // (a slow link) are taken out of the keys too, whenever they come.
  std::string ReadAnswers(int timeout_ms, const std::function<bool(std::string_view)>& complete);
  // Whether answers to a question are still due.
  bool AnswersDue() const { return static_cast<bool>(answers_complete_); }
  // Waits until the answers still due have come, at most until a second after the question, and
  // takes them (and the keys typed meanwhile, which nobody reads now): at the end of the run, so
  // that a late answer does not become the next program's keys.
  void AwaitAnswersDue();

 private:
  enum class Wait { kNo, kYes, kBriefly };
  // Reads what is there (waiting for it when asked); false when a signal interrupted the wait.
  bool Fill(Wait wait);
  // Hands the bytes read to the keys' decoder, through the splitter while answers are due.
  void Take(const unsigned char* bytes, std::size_t count);
  void ReadWithoutWaiting();
  // No byte followed in a short pause: an escape or an answer still undecided was typed.
  void SettleAfterPause();
  bool ByteArrivesSoon() const;
  bool WaitForInput();
  std::optional<Key> TakeInjected();
  bool HasDecoded() const { return !kept_.empty() || !decoder_.empty(); }
  std::optional<Key> TakeDecoded();

  int fd_;
  bool is_terminal_;
  bool ended_ = false;
  KeyDecoder decoder_;
  KeyDecoder text_decoder_;
  AnswerSplitter splitter_{decoder_};
  std::function<bool(std::string_view)> answers_complete_;  // set while answers are due
  std::chrono::steady_clock::time_point asked_at_;
  std::deque<Key> kept_;  // decoded while the output was blocked, before the decoder's keys
  std::deque<Key> injected_;
  Pump* pump_ = nullptr;
  int output_fd_ = -1;
};

}  // namespace fourier
