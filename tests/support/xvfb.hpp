// A private X server (Xvfb) for the window tests, and the few X requests they make of it.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fourier::testing {

class Xvfb {
 public:
  // Starts Xvfb on a free display number of its own choosing. Servers started at the same
  // moment by tests in parallel can pick the same number, and all but one then fail: so it tries
  // again a few times.
  // When even that fails, it is given display numbers of its own (from the process id, so that
  // tests in parallel seldom meet), one after another.
  explicit Xvfb(const std::string& screen = "1400x1000x24") {
    for (int attempt = 0; attempt < 3 && display_ == nullptr; ++attempt) {
      Stop();
      Start(screen);
      if (display_ == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + 150 * attempt));
      }
    }
    const int first = 200 + static_cast<int>(getpid() % 5000) * 4;
    for (int number = first; number < first + 8 && display_ == nullptr; ++number) {
      Stop();
      StartOn(number, screen);
    }
  }
  ~Xvfb() { Stop(); }

  void Stop() {
    if (display_ != nullptr) {
      XCloseDisplay(display_);
      display_ = nullptr;
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  bool running() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }
  Display* display() const { return display_; }

  // The top-level window whose class is `class_name`, waiting for it up to `timeout_ms`.
  std::optional<Window> FindWindow(const std::string& class_name, int timeout_ms = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
      unsigned count = 0;
      std::optional<Window> found;
      if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
          XClassHint hint{};
          if (XGetClassHint(display_, children[i], &hint)) {
            if (hint.res_class != nullptr && class_name == hint.res_class) found = children[i];
            XFree(hint.res_name);
            XFree(hint.res_class);
          }
        }
        if (children != nullptr) XFree(children);
      }
      if (found) return found;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  // The window's pixels as RGB, with its size.
  std::vector<std::uint8_t> Capture(Window window, int& width, int& height) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    width = attributes.width;
    height = attributes.height;
    XImage* image = XGetImage(display_, window, 0, 0, width, height, AllPlanes, ZPixmap);
    std::vector<std::uint8_t> rgb;
    if (image == nullptr) return rgb;
    rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        rgb.push_back(static_cast<std::uint8_t>((pixel & image->red_mask) >> 16));
        rgb.push_back(static_cast<std::uint8_t>((pixel & image->green_mask) >> 8));
        rgb.push_back(static_cast<std::uint8_t>(pixel & image->blue_mask));
      }
    }
    XDestroyImage(image);
    return rgb;
  }

  // The window's title as a window manager shows it: _NET_WM_NAME in UTF-8.
  std::string Title(Window window) {
    const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display_, window, name, 0, 4096, False, utf8, &type, &format, &items,
                           &left, &data) == Success &&
        data != nullptr) {
      if (type == utf8 && format == 8) title.assign(reinterpret_cast<char*>(data), items);
      XFree(data);
    }
    return title;
  }

  // What a window manager sends when the user closes the window.
  void RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

  // Types keys into the window with xdotool (through the XTEST extension).
  bool Type(Window window, const std::string& xdotool_arguments) {
    const std::string command = "DISPLAY=" + name_ + " xdotool windowfocus --sync " +
                                std::to_string(window) + " " + xdotool_arguments +
                                " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

 private:
  void Start(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    ssize_t n = -1;
    do {
      n = read(fds[0], number, sizeof number - 1);
    } while (n < 0 && errno == EINTR);
    close(fds[0]);
    name_.clear();
    if (n > 0) name_ = ":" + std::string(number, number + n - (number[n - 1] == '\n'));
    if (!name_.empty()) display_ = XOpenDisplay(name_.c_str());
  }

  // Xvfb on display `number`. Started with SIGUSR1 ignored, an X server tells its parent that it
  // is ready by that signal; one that cannot take the number ends instead (a number may be
  // another server's, which must not be mistaken for ours).
  void StartOn(int number, const std::string& screen) {
    name_ = ":" + std::to_string(number);
    sigset_t awaited, before;
    sigemptyset(&awaited);
    sigaddset(&awaited, SIGUSR1);
    sigaddset(&awaited, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &awaited, &before);
    pid_ = fork();
    if (pid_ == 0) {
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
      signal(SIGUSR1, SIG_IGN);
      execlp("Xvfb", "Xvfb", name_.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    const timespec patience{10, 0};
    siginfo_t info{};
    int got = -1;
    do {
      got = sigtimedwait(&awaited, &info, &patience);
    } while (got == SIGCHLD && waitpid(pid_, nullptr, WNOHANG) == 0);  // another child's
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (got == SIGUSR1) display_ = XOpenDisplay(name_.c_str());
    if (display_ == nullptr && waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = -1;  // it ended
  }

  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace fourier::testing
