// Pictures in an SDL2 window at 4:3 with crisp pixels, its keys fed to the console.
#include "platform/presenters/window/sdl_window.hpp"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/presenters/module_boundary.hpp"
#include "platform/text_console/console.hpp"

namespace fourier {
namespace {

// The screen was 640x350 on a 4:3 display: the window shows it 640x480 (or a multiple).
constexpr int kShownWidth = 640;
constexpr int kShownHeight = 480;

// The control character that Ctrl and a letter give on a terminal.
std::optional<unsigned char> ControlKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<unsigned char>(key - SDLK_a + 1);
  return std::nullopt;
}

// Keys that produce no text in a window: Enter, editing keys and keys without a code.
std::optional<Key> KeyOfKeyDown(const SDL_KeyboardEvent& event) {
  const SDL_Keycode key = event.keysym.sym;
  if (event.keysym.mod & KMOD_CTRL) {
    if (const auto control = ControlKey(key)) return Key::Char(*control);
    return std::nullopt;
  }
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Char(keycode::kEnter);
    case SDLK_BACKSPACE:
      return Key::Char(keycode::kBackspace);
    case SDLK_ESCAPE:
      return Key::Char(keycode::kEsc);
    case SDLK_TAB:
      return Key::Char('\t');
    case SDLK_LEFT:
      return Key::NoCode(scancode::kLeft);
    case SDLK_RIGHT:
      return Key::NoCode(scancode::kRight);
    case SDLK_HOME:
      return Key::NoCode(scancode::kHome);
    case SDLK_END:
      return Key::NoCode(scancode::kEnd);
    default:
      break;
  }
  // Cursor, function and editing keys: keys without a character code.
  if ((key & SDLK_SCANCODE_MASK) != 0 || key == SDLK_DELETE) return Key::NoCode();
  return std::nullopt;  // a character: it comes as text input
}

// Drivers that open no window anyone could see.
bool DriverShowsNothing(const char* driver) {
  return driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "offscreen") == 0;
}

// Xlib's own handlers report an error in its terms over several lines and end the program: the
// same end (exit code 1, the terminal restored at exit), said in one line. The handlers may not
// ask anything of the X server.
int OnXError(Display* display, XErrorEvent* error) {
  char name[80] = "";
  XGetErrorText(display, error->error_code, name, sizeof name);
  std::fprintf(stderr,
               "fourier: the window could not be drawn in any more (X error %s): another program "
               "may have destroyed it\n",
               name);
  std::exit(kExitGraphicsFailed);
}

int OnXConnectionLost(Display*) {
  std::fputs(
      "fourier: the connection to the window system was lost (the window killed, or the "
      "X server gone)\n",
      stderr);
  std::exit(kExitGraphicsFailed);
}

// On X, the errors about the window are told as the program tells its own.
void SayXErrorsOurWay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXConnectionLost);
}

}  // namespace

SdlWindowPresenter::SdlWindowPresenter(ModuleKeys& keys, TextOutput& terminal,
                                       const Codeset& codeset, bool tell_why_not)
    : WindowPresenter(terminal),
      keys_(keys),
      terminal_(terminal),
      codeset_(codeset),
      tell_why_not_(tell_why_not) {}

SdlWindowPresenter::~SdlWindowPresenter() {
  keys_.SetPump(nullptr);
  Close();
  if (video_started_) SDL_Quit();
}

bool SdlWindowPresenter::WindowSystemNamed() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

namespace {

// Only the window systems the environment names: SDL would otherwise go on to try the console's
// own video drivers, which can wait for a long time where there is none.
std::string NamedVideoDrivers() {
  std::string drivers;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* x11 = std::getenv("DISPLAY");
  if (wayland != nullptr && *wayland != '\0') drivers = "wayland";
  if (x11 != nullptr && *x11 != '\0') drivers += drivers.empty() ? "x11" : ",x11";
  return drivers;
}

}  // namespace

bool SdlWindowPresenter::Start() {
  const std::optional<std::string> why_not = Open();
  if (!why_not) return true;
  Close();
  // Asked for by name, the window that cannot be had is the library's error on standard output:
  // a person at a terminal is told why on standard error too.
  if (tell_why_not_ && isatty(STDERR_FILENO) == 1) {
    terminal_.Flush();
    std::fprintf(stderr, "fourier: no window can be opened: %s\n", why_not->c_str());
  }
  return false;
}

std::optional<std::string> SdlWindowPresenter::Open() {
  if (!WindowSystemNamed()) return "neither DISPLAY nor WAYLAND_DISPLAY names a window system";
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, NamedVideoDrivers().c_str());
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");    // Ctrl-C and the others stay ours
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest pixel: crisp lines
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string(SDL_GetError());
  video_started_ = true;
  if (const char* driver = SDL_GetCurrentVideoDriver(); DriverShowsNothing(driver)) {
    return std::string("SDL2's video driver ") + (driver != nullptr ? driver : "(none)") +
           " shows no window";
  }
  SayXErrorsOurWay();
  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = std::max(1, std::min(usable.w / kShownWidth, (usable.h - 40) / kShownHeight));
  }
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kShownWidth * scale, kShownHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) return std::string(SDL_GetError());
  SetTitleTo(TitleText::kTitle);
  // A picture that changes only on a key needs no graphics card: the software renderer works
  // on every display, and leaves no driver state behind.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) return std::string(SDL_GetError());
  // Whatever the window's size, the picture keeps the 4:3 shape, with black bars around.
  SDL_RenderSetLogicalSize(renderer_, kShownWidth, kShownHeight);
  SDL_StartTextInput();
  keys_.SetPump(this);
  return std::nullopt;
}

void SdlWindowPresenter::Close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void SdlWindowPresenter::Draw(const Screen& screen) {
  if (texture_ == nullptr) return;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kScreenWidth) * kScreenHeight * 3);
  const auto pixels = screen.pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const Rgb colour = kDefaultPalette[pixels[i] & 0x0F];
    rgb[i * 3 + 0] = colour.r;
    rgb[i * 3 + 1] = colour.g;
    rgb[i * 3 + 2] = colour.b;
  }
  SDL_UpdateTexture(texture_, nullptr, rgb.data(), kScreenWidth * 3);
  Render();
}

void SdlWindowPresenter::Render() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

bool SdlWindowPresenter::Handle(const void* raw) {
  const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
  switch (event.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Render();
      }
      return true;
    case SDL_TEXTINPUT:
      keys_.InjectText(event.text.text);
      return true;
    case SDL_KEYDOWN:
      if (const std::optional<Key> key = KeyOfKeyDown(event.key)) keys_.Inject(*key);
      return true;
    default:
      return true;
  }
}

void SdlWindowPresenter::PumpKeys() noexcept {
  // A window that failed shows nothing more: it closes, and the dialogue goes on.
  if (!CaughtInModule([&] { PumpEvents(); })) Close();
}

void SdlWindowPresenter::PumpEvents() {
  if (window_ == nullptr) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (!Handle(&event)) {
      // Closing the window is Ctrl-Break (and, once the run is over, the end of the wait).
      Close();
      keys_.Inject(Key::Char(keycode::kCtrlC));
      return;
    }
  }
}

void SdlWindowPresenter::SetTitle(const std::string& utf8) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, utf8.c_str());
}

void SdlWindowPresenter::TellOnError(std::string_view utf8) {
  if (isatty(STDERR_FILENO) != 1) return;
  terminal_.Flush();
  const std::string line = codeset_.FromUtf8(utf8) + "\n";
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) return;  // nobody to tell
}

void SdlWindowPresenter::CloseAtTheEnd() {
  Close();
  keys_.SetPump(nullptr);
}

}  // namespace fourier
