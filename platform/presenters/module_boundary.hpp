// The boundary between the program and a presenter module, each with a C++ run-time of its own.
//
// The program and each module link the C++ and gcc run-times statically and keep them private,
// so each side has its own unwinder, exception state, iostreams and locales; an exception cannot
// be unwound through the other side's frames. What both share is the one C library. The
// boundary is safe because nothing is thrown across it, either way:
//  - into a module: its entries are noexcept and catch inside; a presenter made in a module
//    reaches the program as a ContainedPresenter, whose every moment is noexcept and catches
//    inside; the window's key pump is noexcept and catches inside;
//  - out of a module: a module reaches the program's terminal and keys only through
//    ModuleTerminal and ModuleKeys, which the program implements so that whatever its terminal
//    or keys throw (the Ctrl-Break that ends the run, a closed output) is caught on the program's
//    side, and thrown again there once the module has returned (ending() tells the module to
//    return soon). The few free functions of the program a module calls (Translated,
//    BreakSignalled, TakeResizeSignal, TakeContinueSignal) throw nothing.
// And nothing is freed on the other side: a presenter made in a module is deleted through its
// virtual destructor, in the module; the answers a module reads reach it as a view it copies;
// the module converts its texts with its own copy of the codeset conversion and encodes its PNG
// images itself. No std::string, std::function, iostream or locale state is handed over that the
// other side mutates or frees: what crosses are references to interfaces, views and plain values.
#pragma once

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/graphics/graphics.hpp"
#include "platform/graphics/modules.hpp"
#include "platform/text_console/codeset.hpp"
#include "platform/text_console/keys.hpp"
#include "platform/text_console/text_output.hpp"

namespace fourier {

// The program's terminal as a module writes it: never throws (see above).
class ModuleTerminal : public TextOutput {
 public:
  // Whether a call failed and the run is ending: the module is to return soon.
  virtual bool ending() const noexcept = 0;
};

// The program's keys as a module reads and types them: never throws (see above).
class ModuleKeys {
 public:
  // Receives the answers a terminal gave, as a view valid during the call.
  class AnswerSink {
   public:
    virtual void Take(std::string_view answers) noexcept = 0;

   protected:
    ~AnswerSink() = default;
  };
  using AnswersCompleteFunction = bool (*)(std::string_view answers) noexcept;

  // A window's keys, typed into the program's while it waits for keys.
  class Pump {
   public:
    // Types what was typed in the window since the last call (Inject, InjectText).
    virtual void PumpKeys() noexcept = 0;
    // Whether the keys go on after standard input has ended (while the window is open).
    virtual bool KeepsInputOpen() const noexcept = 0;

   protected:
    ~Pump() = default;
  };

  // Whether the keys come from the terminal that `output_fd` writes.
  virtual bool IsTerminalOf(int output_fd) const noexcept = 0;
  // The answers the terminal gives to what was asked of it, read for up to `timeout_ms` or until
  // `complete` holds, handed to `sink`.
  virtual void ReadAnswers(int timeout_ms, AnswersCompleteFunction complete,
                           AnswerSink& sink) noexcept = 0;
  // The next key (none after a signal, or once the run is ending).
  virtual std::optional<Key> Read() noexcept = 0;
  virtual void Inject(Key key) noexcept = 0;
  virtual void InjectText(std::string_view utf8) noexcept = 0;
  // The pump that Read runs while it waits (nullptr: none any more).
  virtual void SetPump(Pump* pump) noexcept = 0;
  // Whether a call failed and the run is ending: the module is to return soon.
  virtual bool ending() const noexcept = 0;

 protected:
  ~ModuleKeys() = default;
};

// What a presenter module is given of the program.
struct ModuleContext {
  ModuleTerminal& terminal;
  ModuleKeys& keys;
  int output_fd;
  bool output_is_terminal;
  const Codeset& codeset;  // the terminal's
};

// Writes the reason an exception stopped a presenter on standard error.
inline void ReportPresenterFailure(const char* reason) noexcept {
  std::fprintf(stderr, "fourier: the pictures cannot be shown: %s\n", reason);
}

// Runs `call`, catching inside the module; false if it threw.
template <typename Call>
bool CaughtInModule(Call&& call) noexcept {
  try {
    std::forward<Call>(call)();
    return true;
  } catch (const std::exception& error) {
    ReportPresenterFailure(error.what());
  } catch (...) {
    ReportPresenterFailure("an unknown error");
  }
  return false;
}

// A presenter made in this module, with every moment caught inside: one that throws is reported
// and shows nothing more (the run goes on without it).
class ContainedPresenter final : public PictureObserver {
 public:
  explicit ContainedPresenter(std::unique_ptr<PictureObserver> presenter) noexcept
      : presenter_(std::move(presenter)) {}

  bool Start() noexcept override {
    bool started = false;
    Forward([&] { started = presenter_->Start(); });
    return started;
  }
  void ModeSet(const Screen& screen) noexcept override {
    Forward([&] { presenter_->ModeSet(screen); });
  }
  void PictureFinished(const Screen& screen, std::string_view name) noexcept override {
    Forward([&] { presenter_->PictureFinished(screen, name); });
  }
  void OrderShown(int order, int highest, OrderView view) noexcept override {
    Forward([&] { presenter_->OrderShown(order, highest, view); });
  }
  void Changed(const Screen& screen) noexcept override {
    Forward([&] { presenter_->Changed(screen); });
  }
  void Waiting(const Screen& screen) noexcept override {
    Forward([&] { presenter_->Waiting(screen); });
  }
  void Poll(const Screen& screen) noexcept override {
    Forward([&] { presenter_->Poll(screen); });
  }
  void RunEnded(const Screen& screen, int exit_code) noexcept override {
    Forward([&] { presenter_->RunEnded(screen, exit_code); });
  }

 private:
  template <typename Call>
  void Forward(Call&& call) noexcept {
    if (!failed_) failed_ = !CaughtInModule(std::forward<Call>(call));
  }

  std::unique_ptr<PictureObserver> presenter_;
  bool failed_ = false;
};

// The presenter that `make` returns (or null), contained; null also when making it threw.
template <typename Make>
PictureObserver* MadeInModule(Make&& make) noexcept {
  PictureObserver* made = nullptr;
  CaughtInModule([&] {
    std::unique_ptr<PictureObserver> presenter = std::forward<Make>(make)();
    if (presenter) made = new (std::nothrow) ContainedPresenter(std::move(presenter));
  });
  return made;
}

}  // namespace fourier
