// A private tmux server with one pane, for the tests that look at the program as a person does:
// what the pane shows, keys typed into it, a shell running in it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace fourier::testing {

// Runs a shell command and returns its standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Single quotes for the shell.
inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class Tmux {
 public:
  // Starts `command` (a shell command line) in a pane of columns x rows. A shell started in the
  // pane keeps its history in HistoryFile(), never in the user's ~/.bash_history.
  Tmux(const std::string& command, int columns = 100, int rows = 30)
      : tmux_("tmux -L fourier-test-" + std::to_string(getpid()) + "-" +
              std::to_string(++Sessions()) + " -f /dev/null "),
        folder_(NewFolder()) {
    started_ = !folder_.empty() &&
               std::system((tmux_ + "new-session -d -e " + Quoted("HISTFILE=" + HistoryFile()) +
                            " -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
                            Quoted(command))
                               .c_str()) == 0;
  }
  ~Tmux() {
    std::system((tmux_ + "kill-server 2>/dev/null").c_str());
    if (folder_.empty()) return;
    // The shell of a pane killed with the server may still be writing its history there: a
    // destructor must not throw (the test would end, its X server holding CTest's pipe open).
    for (int attempt = 0; attempt < 20; ++attempt) {
      std::error_code error;
      std::filesystem::remove_all(folder_, error);
      if (!error) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  bool started() const { return started_; }
  // Where the shells of the pane keep their history (HISTFILE), in a folder of the pane's own.
  std::string HistoryFile() const { return folder_ + "/bash_history"; }
  // Types text as it stands.
  void Type(const std::string& text) { Keys("-l " + Quoted(text)); }
  // Presses keys by tmux's names (Enter, Escape, C-c).
  void Keys(const std::string& names) { std::system((tmux_ + "send-keys " + names).c_str()); }
  // From now on, copies every byte the pane's program writes into the file.
  void CopyOutputTo(const std::string& path) {
    std::system((tmux_ + "pipe-pane -o " + Quoted("cat > " + Quoted(path))).c_str());
  }
  // What the pane shows: plain, or with its colours as escape sequences.
  std::string Pane(bool colours = false) {
    return CommandOutput(tmux_ + "capture-pane -p" + (colours ? " -e" : "") + " -J");
  }
  // Waits until the pane's terminal is in raw (non-canonical) mode, as a program reading single
  // keys sets it (or the time is up); whether it is.
  bool WaitForRawKeys(int timeout_ms = 10000) {
    const std::string tty = CommandOutput(tmux_ + "display -p '#{pane_tty}'");
    const std::string settings = "stty -a -F " + tty.substr(0, tty.find('\n')) + " 2>/dev/null";
    for (int waited = 0; waited < timeout_ms; waited += 50) {
      if (CommandOutput(settings).find("-icanon") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits until the pane shows `text` (or the time is up); whether it does.
  bool WaitFor(const std::string& text, int timeout_ms = 20000) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
      if (Pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  // A new temporary folder, or "" when none can be made.
  static std::string NewFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fourier-tmux-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  static int& Sessions() {
    static int sessions = 0;
    return sessions;
  }

  std::string tmux_;
  std::string folder_;
  bool started_ = false;
};

}  // namespace fourier::testing
