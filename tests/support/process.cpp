// Child processes for the end-to-end tests.
#include "process.hpp"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

// POSIX leaves declaring it to the program; glibc declares it too, but only with _GNU_SOURCE
// (which g++ defines by itself).
// NOLINTNEXTLINE(readability-redundant-declaration)
extern char** environ;

namespace fourier::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The test's environment with the extra "NAME=value" entries in place of its own of those
// names, and the locale C.UTF-8 unless an entry gives one.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  // An entry without '=' is taken whole as the name, because substr accepts npos as a length;
  // "LC_ALL=C" gives "LC_ALL".
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  auto overridden = [&](const std::string& name) {
    for (const std::string& entry : extra) {
      if (name_of(entry) == name) return true;
    }
    // The test's own LC_ALL is dropped even when no extra entry replaces it, so that the C.UTF-8
    // added below is the only one the child sees.
    return name == "LC_ALL";
  };
  std::vector<std::string> env;
  bool has_locale = false;
  for (const std::string& entry : extra) has_locale |= name_of(entry) == "LC_ALL";
  for (char** e = environ; *e != nullptr; ++e) {
    if (!overridden(name_of(*e))) env.push_back(*e);
  }
  if (!has_locale) env.push_back("LC_ALL=C.UTF-8");
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

// The argument and environment vectors of the child, made before it is forked.
class Command {
 public:
  // With a launcher, the launcher is started with the program and its arguments after it.
  Command(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
          const std::vector<std::string>& launcher = {})
      : argv_storage_(launcher), env_storage_(ChildEnvironment(environment)) {
    // The launcher's words already stand in the storage, so a launcher {"/bin/a", "-b"} and an
    // argument "c" give /bin/a -b PROGRAM c.
    argv_storage_.push_back(ProgramPath());
    argv_storage_.insert(argv_storage_.end(), arguments.begin(), arguments.end());
    // Pointers are taken only once the vector is complete: a later push_back could move the
    // strings and leave argv_ pointing at freed memory.
    for (std::string& a : argv_storage_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    for (std::string& e : env_storage_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
  }
  // Runs in the forked child. execve searches no PATH, so the first word must be a path; on
  // failure the child ends with 127, as a shell reports it, and _exit keeps it from flushing stdio
  // buffers copied from the test.
  [[noreturn]] void Exec() {
    execve(argv_[0], argv_.data(), envp_.data());
    _exit(127);
  }

 private:
  std::vector<std::string> argv_storage_, env_storage_;
  std::vector<char*> argv_, envp_;
};

// Death by a signal becomes 128 plus its number, as in a shell: SIGKILL (9) gives 137, which a
// plain exit with 137 would give too.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// One read of at most 64 KB, which blocks when nothing is there unless the caller polled first. An
// interrupted read leaves `open` set so that the caller tries again; end of input or another error
// clears it.
void ReadAvailable(int fd, std::string& into, bool& open) {
  char buffer[65536];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    open = false;
  }
}

// RLIMIT_NPROC for this process; as root, which the limit does not bind, it becomes nobody
// first (the limit set after, so that the change of user is not refused for it).
bool LimitProcesses(long limit) {
  constexpr uid_t kNobody = 65534;
  // The groups go first and the user last, since after setuid the process no longer has the right
  // to change its groups.
  if (geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
    return false;
  }
  const rlimit processes{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
  return setrlimit(RLIMIT_NPROC, &processes) == 0;
}

}  // namespace

// CTest names the program in FOURIER_BINARY; a test run by hand finds it beside its own build
// directory (build/X/tests/name_test and build/X/console/fourier), or says how to name it.
std::string ProgramPath() {
  if (const char* path = std::getenv("FOURIER_BINARY")) return path;
  std::error_code error;
  // With the error code overload a failed read gives an empty path instead of an exception, and
  // `error` is checked before the path built from it is used.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path beside = self.parent_path().parent_path() / "console" / "fourier";
  if (!error && access(beside.c_str(), X_OK) == 0) return beside.string();
  std::fputs(
      "The program under test was not found: run the tests with ctest, or set FOURIER_BINARY to "
      "the built program (FOURIER_BINARY=build/ci/console/fourier build/ci/tests/pty_test).\n",
      stderr);
  _exit(2);  // at once: a test half done has nothing to clean up
}

// State shared with the reading thread, which fills result.out and result.err; the other side may
// touch those two only after joining it.
struct Child::Io {
  std::thread thread;
  ProcessResult result;
  int memory_report_fd = -1;  // the launcher's report of the peak memory, when measured
  int unread_fd = -1;         // the read end of the pipe nobody reads, with stdout_unread
  std::string close_stdout_after;
};

namespace {

// The measured peak memory the launcher wrote, or -1.
long ReadMemoryReport(int fd) {
  // Reads to the end of the pipe, which comes when its last write end is closed, so it is called
  // only after the launcher has been reaped. It takes over the descriptor and closes it. An empty
  // report, as when the launcher was killed before writing, gives -1.
  std::string report;
  for (bool open = true; open;) ReadAvailable(fd, report, open);
  close(fd);
  return report.empty() ? -1 : std::strtol(report.c_str(), nullptr, 10);
}

}  // namespace

// Makes the pipes, forks, arranges the child's descriptors and limits, then leaves the traffic to
// a thread. That thread feeds stdin and drains both outputs at the same time, so neither side can
// block the other with a full pipe.
Child::Child(const std::vector<std::string>& arguments, const std::string& input,
             const std::vector<std::string>& environment, int keep_open_ms, const ChildSetup& setup)
    : io_(new Io) {
  std::vector<std::string> launcher = setup.launcher;
  if (setup.measure_memory) launcher.insert(launcher.begin(), FOURIER_PEAK_MEMORY);
  // Built before the fork: the test may have other threads, and after forking such a process only
  // async-signal-safe calls are allowed, which rules out allocating strings.
  Command command(arguments, environment, launcher);
  int in[2], out[2], err[2], report[2] = {-1, -1};
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  if (setup.measure_memory && pipe(report) != 0) throw std::runtime_error("pipe");
  int unread[2] = {-1, -1};
  if (setup.stdout_unread) {
    if (pipe(unread) != 0) throw std::runtime_error("pipe");
    // A small pipe fills soon, so a program that keeps writing blocks after little output.
    fcntl(unread[1], F_SETPIPE_SZ, 4096);
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (setup.measure_memory) dup2(report[1], 3);  // where the launcher reports
    // Were the child to keep in[1], its stdin would never reach its end. The comparison passes
    // over the -1 entries of an unused report pipe, and descriptor 3, where the launcher's report
    // goes.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], report[0], report[1]}) {
      if (fd > 3) close(fd);
    }
    // Replaces the stdout pipe set above, so result.out stays empty in this case; a stdout_file in
    // turn replaces this.
    if (setup.stdout_unread) {
      dup2(unread[1], 1);
      close(unread[0]);
      close(unread[1]);
    }
    if (!setup.stdout_file.empty()) {
      // Neither creates nor truncates the file, so it must exist already; 126 tells this failure
      // from a failed execve.
      const int file = open(setup.stdout_file.c_str(), O_WRONLY);
      if (file < 0) _exit(126);
      dup2(file, 1);
      close(file);
    }
    const rlimit no_core{0, 0};  // the signals that dump core leave no file behind
    setrlimit(RLIMIT_CORE, &no_core);
    // Comes after the redirections, which would otherwise open the descriptor again.
    if (setup.closed_descriptor >= 0) close(setup.closed_descriptor);
    // A write beyond this limit raises SIGXFSZ, which ends a program that neither handles nor
    // ignores it.
    if (setup.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.file_size_limit),
                         static_cast<rlim_t>(setup.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Follows the opening of stdout_file, because it may change the user to one who may not open
    // that file.
    if (setup.process_limit >= 0 && !LimitProcesses(setup.process_limit)) _exit(126);
    if (setup.address_space_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(setup.address_space_limit),
                         static_cast<rlim_t>(setup.address_space_limit)};
      setrlimit(RLIMIT_AS, &limit);
    }
    command.Exec();
  }
  // The parent gives up the child's ends; while it held the write ends of out and err, reading
  // them would never reach an end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (setup.stdout_unread) {
    close(unread[1]);
    // Kept open though nobody reads it: without a reader the program's writes would fail instead
    // of blocking. UnreadOutput also asks this end how much has gathered.
    io_->unread_fd = unread[0];
  }
  if (setup.measure_memory) {
    close(report[1]);
    io_->memory_report_fd = report[0];
  }
  // Writing to a program that has closed its stdin now fails with EPIPE, which the thread handles,
  // instead of killing the whole test. The setting holds for the entire test process.
  signal(SIGPIPE, SIG_IGN);
  io_->close_stdout_after = setup.close_stdout_after;
  io_->thread =
      std::thread([this, input, keep_open_ms, in_fd = in[1], out_fd = out[0], err_fd = err[0]] {
        // A blocking write of a long input could stall while the program waits for its own output
        // to be read, and both would hang.
        fcntl(in_fd, F_SETFL, O_NONBLOCK);
        std::size_t sent = 0;
        // Without input and without a time to keep it open, stdin is closed at once and the
        // program reads its end straight away.
        bool out_open = true, err_open = true, in_open = !input.empty() || keep_open_ms > 0;
        bool out_closed = false;  // closed already, as close_stdout_after asked
        if (!in_open) close(in_fd);
        auto close_at = Clock::time_point::max();
        while (out_open || err_open) {
          // poll ignores negative descriptors and sets their revents to 0, so a closed stream
          // needs no case of its own below.
          pollfd fds[3] = {{out_open ? out_fd : -1, POLLIN, 0},
                           {err_open ? err_fd : -1, POLLIN, 0},
                           {in_open ? in_fd : -1, POLLOUT, 0}};
          if (poll(fds, 3, 1000) < 0 && errno != EINTR) break;
          // Tests for any event, not just POLLIN: at the end of a pipe poll may report POLLHUP
          // alone, and the read must still happen to notice it.
          if (fds[0].revents != 0) ReadAvailable(out_fd, io_->result.out, out_open);
          const std::string& close_after = io_->close_stdout_after;
          // Searches all the output so far, so a text split between two reads is found too. After
          // the close the program's next write to stdout has no reader.
          if (out_open && !close_after.empty() &&
              io_->result.out.find(close_after) != std::string::npos) {
            close(out_fd);
            out_open = false;
            out_closed = true;
          }
          if (fds[1].revents != 0) ReadAvailable(err_fd, io_->result.err, err_open);
          if (in_open && sent < input.size() && fds[2].revents != 0) {
            const ssize_t n = write(in_fd, input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<std::size_t>(n);
            // A program that no longer reads its stdin counts as having got everything, so that
            // the descriptor is closed below.
            if (n < 0 && errno != EAGAIN && errno != EINTR) sent = input.size();
          }
          if (in_open && sent == input.size()) {
            // The time to keep stdin open runs from the moment the last byte was sent and is set
            // once; with 0 the close follows in this same pass.
            if (close_at == Clock::time_point::max()) {
              close_at = Clock::now() + std::chrono::milliseconds(keep_open_ms);
            }
            if (Clock::now() >= close_at) {
              close(in_fd);
              in_open = false;
            }
          }
          // An empty pipe is always writable, so poll returns at once here; the pause keeps the
          // loop from spinning until close_at.
          if (in_open && sent == input.size())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (in_open) close(in_fd);
        // Not closed twice: the number may meanwhile belong to a descriptor opened elsewhere in
        // the test.
        if (!out_closed) close(out_fd);
        close(err_fd);
      });
}

// Polls for the exit every 5 ms and kills the program at the deadline, which then shows as exit
// code 137. Meant to be called once, since it reaps the process and hands the results over.
ProcessResult Child::Wait(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  rusage usage{};
  while (wait4(pid_, &status, WNOHANG, &usage) != pid_) {
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      wait4(pid_, &status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Tells the destructor that there is nothing left to kill or reap.
  pid_ = -1;
  // The thread ends when stdout and stderr both reach their end, so a process the program left
  // behind holding them delays this join.
  if (io_->thread.joinable()) io_->thread.join();
  io_->result.exit_code = ExitCodeOf(status);
  if (io_->memory_report_fd >= 0) {
    io_->result.peak_memory_kb = ReadMemoryReport(io_->memory_report_fd);
    io_->memory_report_fd = -1;
  }
  // User plus system time: 1 s 250000 us and 0 s 500000 us give 1.75.
  io_->result.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return io_->result;
}

// Counts the bytes waiting in the pipe without taking them out; 0 when stdout_unread was not asked
// for.
std::size_t Child::UnreadOutput() const {
  int bytes = 0;
  if (io_->unread_fd < 0 || ioctl(io_->unread_fd, FIONREAD, &bytes) != 0) return 0;
  return static_cast<std::size_t>(bytes);
}

Child::~Child() {
  // A timeout of 0 kills a program that still runs, and joins the thread before io_, which it
  // uses, is deleted.
  if (pid_ > 0) Wait(0);
  if (io_->memory_report_fd >= 0) close(io_->memory_report_fd);
  if (io_->unread_fd >= 0) close(io_->unread_fd);
  delete io_;
}

ProcessResult RunProgram(const std::vector<std::string>& arguments, const std::string& input,
                         const std::vector<std::string>& environment) {
  return Child(arguments, input, environment).Wait();
}

ProcessResult RunProgramWith(const std::vector<std::string>& arguments, const std::string& input,
                             const ChildSetup& setup, const std::vector<std::string>& environment) {
  return Child(arguments, input, environment, 0, setup).Wait();
}

// Runs the program on a pseudo-terminal and plays the person at it from a single loop: type when
// the awaited text appears, read the output, look for the exit. The test keeps the slave end open
// throughout, so that settings and leftover input can be examined after the program has gone.
PtyResult RunInPty(const std::vector<std::string>& arguments, const std::vector<PtyStep>& steps,
                   const std::vector<std::string>& environment, PtyOptions options) {
  Command command(arguments, environment);
  int master = -1, slave = -1;
  const PtySize& pty = options.size;
  winsize size{pty.rows, pty.columns, pty.width_px, pty.height_px};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  int unread[2] = {-1, -1};
  if (options.stdout_to_closed_pipe && pipe(unread) != 0) throw std::runtime_error("pipe");
  PtyResult result;
  tcgetattr(slave, &result.before);
  const pid_t pid = fork();
  if (pid == 0) {
    close(master);
    const rlimit no_core{0, 0};  // the signals that dump core leave no file behind
    setrlimit(RLIMIT_CORE, &no_core);
    // Only a session leader without a terminal can take one as its controlling terminal; with it,
    // a typed Ctrl-C reaches the program as a signal.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(options.stdin_from_null ? open("/dev/null", O_RDONLY) : slave, 0);
    dup2(options.stdout_to_closed_pipe ? unread[1] : slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    if (options.stdout_to_closed_pipe) {
      close(unread[0]);
      close(unread[1]);
    }
    command.Exec();
  }
  // With both ends closed here and in the child's spare copies, the pipe has no reader and the
  // program's writes to stdout fail.
  if (options.stdout_to_closed_pipe) {
    close(unread[0]);
    close(unread[1]);
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(options.timeout_ms);
  std::size_t step = 0, seen = 0;
  bool open = true;
  int status = 0;
  bool exited = false;
  auto last_step_at = Clock::time_point::max();
  auto awaited_at = Clock::time_point::max();  // when the next step's text was seen
  auto asked_at = Clock::time_point::max();    // when the output showed the question
  bool answered = false;
  // Plays a terminal that answers a query late: it notes when the question appeared in the output
  // and types the answer once, after the delay. It never waits itself, so it is called on each
  // pass.
  const auto answer_late = [&] {
    if (options.question.empty() || answered) return;
    if (asked_at == Clock::time_point::max() &&
        result.out.find(options.question) != std::string::npos) {
      asked_at = Clock::now();
    }
    if (asked_at == Clock::time_point::max() ||
        Clock::now() < asked_at + std::chrono::milliseconds(options.answer_delay_ms)) {
      return;
    }
    answered = write(master, options.answer.data(), options.answer.size()) >= 0;
  };
  while (open && Clock::now() < deadline) {
    answer_late();
    // Searches from the end of the previous match, so two steps awaiting the same prompt need it
    // shown twice: after "x> " matches at 0, `seen` is 3 and the next search starts there.
    while (step < steps.size() && result.out.find(steps[step].await, seen) != std::string::npos) {
      if (awaited_at == Clock::time_point::max()) awaited_at = Clock::now();
      // Leaves the inner loop rather than sleeping, so that output is still read during the pause.
      if (Clock::now() < awaited_at + std::chrono::milliseconds(steps[step].pause_ms)) break;
      awaited_at = Clock::time_point::max();
      seen = result.out.find(steps[step].await, seen) + steps[step].await.size();
      const PtyStep& now = steps[step];
      last_step_at = Clock::now();
      if (write(master, now.keys.data(), now.keys.size()) < 0) break;
      if (now.signal != 0) kill(pid, now.signal);
      if (now.resize) {
        const winsize resized{now.resize->rows, now.resize->columns, now.resize->width_px,
                              now.resize->height_px};
        // Setting the size from the master end makes the kernel send SIGWINCH to the terminal's
        // foreground process group.
        ioctl(master, TIOCSWINSZ, &resized);
      }
      ++step;
    }
    pollfd fd{master, POLLIN, 0};
    // Steps count from 0, so a value of 0 stops the reading once the first step is done. After the
    // exit reading resumes, to collect what is left.
    const bool unread = options.stop_reading_after_step >= 0 &&
                        step > static_cast<std::size_t>(options.stop_reading_after_step) && !exited;
    if (unread) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (poll(&fd, 1, 10) > 0) {
      ReadAvailable(master, result.out, open);  // EIO once it is gone
    }
    if (!exited && waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      if (step == steps.size() && !steps.empty()) {
        result.seconds_after_last_step =
            std::chrono::duration<double>(Clock::now() - last_step_at).count();
      }
    }
    // The exit alone does not end the loop, since output may still wait in the terminal; it ends
    // when poll finds nothing more.
    if (exited && poll(&fd, 1, 0) <= 0) break;
  }
  // The terminal may be gone (EIO) while the program still runs: it has till the deadline.
  while (!exited && waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() >= deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.exit_code = ExitCodeOf(status);
  tcgetattr(slave, &result.after);
  // The program ended before the answer was due: it is still typed at its time, and lands in the
  // input left for whoever reads the terminal next.
  if (asked_at != Clock::time_point::max() && !answered) {
    std::this_thread::sleep_until(asked_at + std::chrono::milliseconds(options.answer_delay_ms));
    answer_late();
  }
  if (!options.typed_after_end.empty()) {
    if (write(master, options.typed_after_end.data(), options.typed_after_end.size()) < 0) {
      throw std::runtime_error("typing after the end");
    }
    // The slave end as the shell finds it: what it reads until nothing more comes.
    pollfd input{slave, POLLIN, 0};
    // Allows 2 s for the first input and 200 ms after each read. In canonical mode the slave is
    // readable only once a line is complete, so text without a newline does not show up there.
    for (int wait_ms = 2000; poll(&input, 1, wait_ms) > 0; wait_ms = 200) {
      char bytes[256];
      const ssize_t count = read(slave, bytes, sizeof bytes);
      if (count <= 0) break;
      result.read_after_end.append(bytes, static_cast<std::size_t>(count));
    }
  }
  close(master);
  close(slave);
  return result;
}

// Compares the four flag words and the control characters one by one; other members of the
// structure, and any padding, do not count.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace fourier::testing
