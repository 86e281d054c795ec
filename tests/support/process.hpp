// Runs the built program as a child process: through pipes, or on a pseudo-terminal.
#pragma once

#include <termios.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fourier::testing {

// The program under test: FOURIER_BINARY (which CTest sets), else the program built beside the
// test; without either the test says how to name it and ends with exit code 2.
std::string ProgramPath();

struct ProcessResult {
  std::string out;
  std::string err;
  int exit_code = -1;        // 128 + the signal when a signal ended it
  long peak_memory_kb = -1;  // with ChildSetup::measure_memory, the largest resident set it had
  double cpu_seconds = 0;    // user and system time it used
};

// Where a child's standard output goes and what it may write, when not as usual.
struct ChildSetup {
  std::string stdout_file;     // standard output into this file (e.g. /dev/full), not a pipe
  long file_size_limit = -1;   // the largest file it may write (RLIMIT_FSIZE), in bytes; -1 any
  int closed_descriptor = -1;  // 0, 1 or 2: that standard descriptor closed when it starts
  // Started by a small launcher that measures its peak memory (pid() is then the launcher's).
  bool measure_memory = false;
  // Started by this command (a program and its options, e.g. strace's), the program and its
  // arguments after it; pid() is then the command's.
  std::vector<std::string> launcher;
  // How many processes and threads its user may have (RLIMIT_NPROC); -1 any. Root is not held to
  // the limit, so a test run as root starts the program as the user nobody.
  long process_limit = -1;
  long address_space_limit = -1;  // the largest address space it may have (RLIMIT_AS); -1 any
  // Standard output into a pipe of one page that nobody reads: once that is full, the program's
  // writes block.
  bool stdout_unread = false;
  // Once standard output has shown this, the test stops reading it and closes its end (the
  // program's next write finds no reader).
  std::string close_stdout_after;
};

// The program running in the background: its standard input is `input`, then closed; its
// output is collected until it ends.
class Child {
 public:
  // With keep_open_ms, standard input stays open that long after the input was written.
  Child(const std::vector<std::string>& arguments, const std::string& input,
        const std::vector<std::string>& environment = {}, int keep_open_ms = 0,
        const ChildSetup& setup = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits for the end (killing the program after timeout_ms) and returns what it did.
  ProcessResult Wait(int timeout_ms = 60000);
  int pid() const { return pid_; }
  // With ChildSetup::stdout_unread, the bytes waiting in that pipe (a page: it is full).
  std::size_t UnreadOutput() const;

 private:
  int pid_ = -1;
  struct Io;
  Io* io_ = nullptr;
};

// Runs the program with the arguments, standard input from `input`, and the environment of the
// test plus `environment` ("NAME=value" entries; the locale is C.UTF-8 unless given).
ProcessResult RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                         const std::vector<std::string>& environment = {});
// The same with the child set up as given.
ProcessResult RunProgramWith(const std::vector<std::string>& arguments, const std::string& input,
                             const ChildSetup& setup,
                             const std::vector<std::string>& environment = {});

struct PtySize {
  unsigned short columns = 80, rows = 25;
  unsigned short width_px = 0, height_px = 0;  // 0: the terminal does not tell
};

// One step of a terminal session: once the output has shown `await` (since the previous step)
// and `pause_ms` more have passed, type `keys`, then send `signal` (unless 0) and give the
// terminal the size `resize` (if any).
struct PtyStep {
  PtyStep(std::string await_text, std::string keys_typed = {}, int signal_sent = 0,
          std::optional<PtySize> new_size = std::nullopt, int pause = 0)
      : await(std::move(await_text)),
        keys(std::move(keys_typed)),
        signal(signal_sent),
        resize(new_size),
        pause_ms(pause) {}
  std::string await;
  std::string keys;
  int signal;
  std::optional<PtySize> resize;
  int pause_ms;
};

struct PtyResult {
  std::string out;
  // With PtyOptions::typed_after_end: what the next program on the terminal (the shell) reads.
  std::string read_after_end;
  int exit_code = -1;
  termios before{};  // the terminal's settings before the program started
  termios after{};   // and after it ended
  bool timed_out = false;
  double seconds_after_last_step = -1;  // from the last step to the program's end
};

struct PtyOptions {
  PtySize size;
  int timeout_ms = 20000;
  bool stdin_from_null = false;        // standard input from /dev/null instead of the terminal
  bool stdout_to_closed_pipe = false;  // standard output into a pipe nobody reads
  // From the step after this one on the terminal is not read until the program has ended (its
  // output then fills the terminal and its writes block); -1 always read.
  int stop_reading_after_step = -1;
  // A terminal that answers a question late: once the output has shown `question`, `answer` is
  // typed `answer_delay_ms` later, whether the program still runs or not.
  std::string question = {};
  std::string answer = {};
  int answer_delay_ms = 0;
  // Typed once the program has ended (and any late answer has come): then what the terminal
  // gives its next reader is read into PtyResult::read_after_end, as a shell would read it.
  std::string typed_after_end = {};
};

// Runs the program on a new pseudo-terminal and types the steps' keys.
PtyResult RunInPty(const std::vector<std::string>& arguments, const std::vector<PtyStep>& steps,
                   const std::vector<std::string>& environment, PtyOptions options);
inline PtyResult RunInPty(const std::vector<std::string>& arguments,
                          const std::vector<PtyStep>& steps,
                          const std::vector<std::string>& environment = {}, int timeout_ms = 20000,
                          PtySize size = {}) {
  return RunInPty(arguments, steps, environment, PtyOptions{size, timeout_ms});
}

// Whether two terminal settings are the same in every flag and control character.
bool SameSettings(const termios& a, const termios& b);

}  // namespace fourier::testing
