// peak_memory PROGRAM ARGS...: runs the program and writes the largest resident set it had, in
// kilobytes, to file descriptor 3; ends as the program did.
//
// A test cannot measure this itself: a child forked from it counts the test's own pages as
// resident until it starts the program, and the kernel keeps that figure as the child's peak.
// Forked from this small process instead, the program's peak is its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

// POSIX leaves declaring it to the program; glibc declares it too, but only with _GNU_SOURCE
// (which g++ defines by itself).
// NOLINTNEXTLINE(readability-redundant-declaration)
extern char** environ;

namespace {

constexpr int kReportFd = 3;

[[noreturn]] void EndAs(int status) {
  if (WIFSIGNALED(status)) {
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  fcntl(kReportFd, F_SETFD, FD_CLOEXEC);  // the program does not inherit it
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that kills this one kills the program too
    execve(argv[1], argv + 1, environ);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return 1;
  dprintf(kReportFd, "%ld\n", usage.ru_maxrss);
  EndAs(status);
}
