// Runs the built program as a child process: through pipes, or on a pseudo-terminal.
#pragma once

#include <termios.h>

#include <string>
#include <vector>

namespace fourier::testing {

// The program under test (from the FOURIER_BINARY environment variable that CTest sets).
std::string ProgramPath();

struct ProcessResult {
  std::string out;
  std::string err;
  int exit_code = -1;  // 128 + the signal when a signal ended it
};

// The program running in the background: its standard input is `input`, then closed; its
// output is collected until it ends.
class Child {
 public:
  Child(const std::vector<std::string>& arguments, const std::string& input,
        const std::vector<std::string>& environment = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Waits for the end (killing the program after timeout_ms) and returns what it did.
  ProcessResult Wait(int timeout_ms = 60000);
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  struct Io;
  Io* io_ = nullptr;
};

// Runs the program with the arguments, standard input from `input`, and the environment of the
// test plus `environment` ("NAME=value" entries; the locale is C.UTF-8 unless given).
ProcessResult RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                         const std::vector<std::string>& environment = {});

// One step of a terminal session: once the output has shown `await` (since the previous step),
// type `keys`.
struct PtyStep {
  std::string await;
  std::string keys;
};

struct PtyResult {
  std::string out;
  int exit_code = -1;
  termios before{};  // the terminal's settings before the program started
  termios after{};   // and after it ended
  bool timed_out = false;
};

struct PtySize {
  unsigned short columns = 80, rows = 25;
  unsigned short width_px = 0, height_px = 0;  // 0: the terminal does not tell
};

// Runs the program on a new pseudo-terminal and types the steps' keys.
PtyResult RunInPty(const std::vector<std::string>& arguments, const std::vector<PtyStep>& steps,
                   const std::vector<std::string>& environment = {}, int timeout_ms = 20000,
                   PtySize size = {});

// Whether two terminal settings are the same in every flag and control character.
bool SameSettings(const termios& a, const termios& b);

}  // namespace fourier::testing
