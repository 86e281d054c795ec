// Pictures in a Win32 window: the palette screen stretched to 4:3 by GDI with crisp pixels, the
// window's keys posted to the console.
#include "platform/windows/gdi_window.hpp"

#include <algorithm>
#include <deque>
#include <future>
#include <string>

#include "platform/files/wide.hpp"
#include "platform/graphics/screen.hpp"
#include "platform/text_console/console.hpp"

namespace fourier {
namespace {

// The screen was 640x350 on a 4:3 display: the window shows it 640x480 (or a multiple).
constexpr int kShownWidth = 640;
constexpr int kShownHeight = 480;

constexpr wchar_t kWindowClass[] = L"fourier";
// The program closes the window (not the user): no Ctrl-Break.
constexpr UINT kCloseByProgram = WM_APP + 1;

// The palette screen as a top-down DIB of 8-bit indices into the default palette.
struct PaletteBitmap {
  BITMAPINFOHEADER header;
  RGBQUAD colours[16];
};

PaletteBitmap MakePaletteBitmap() {
  PaletteBitmap bitmap{};
  bitmap.header.biSize = sizeof bitmap.header;
  bitmap.header.biWidth = kScreenWidth;
  bitmap.header.biHeight = -kScreenHeight;  // negative: the first row is the top one
  bitmap.header.biPlanes = 1;
  bitmap.header.biBitCount = 8;
  bitmap.header.biCompression = BI_RGB;
  bitmap.header.biClrUsed = 16;
  for (int i = 0; i < 16; ++i) {
    const Rgb colour = kDefaultPalette[i];
    bitmap.colours[i] = RGBQUAD{colour.b, colour.g, colour.r, 0};
  }
  return bitmap;
}

// The scale at which the window fits the desktop's work area, as the SDL window chooses it.
int ScaleForDesktop() {
  RECT work{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return 1;
  const int width = work.right - work.left, height = work.bottom - work.top;
  return std::max(1, std::min(width / kShownWidth, (height - 40) / kShownHeight));
}

void RegisterWindowClass(WNDPROC procedure) {
  static const bool registered = [procedure] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    window_class.lpszClassName = kWindowClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  static_cast<void>(registered);
}

}  // namespace

RECT FourByThreeIn(int width, int height) {
  int shown_width = width, shown_height = width * 3 / 4;
  if (shown_height > height) {
    shown_height = height;
    shown_width = height * 4 / 3;
  }
  const int left = (width - shown_width) / 2, top = (height - shown_height) / 2;
  return RECT{left, top, left + shown_width, top + shown_height};
}

std::optional<Key> KeyWithoutCharacter(WORD virtual_key) {
  if (IsModifierKey(virtual_key)) return std::nullopt;
  if (MapVirtualKeyW(virtual_key, MAPVK_VK_TO_CHAR) != 0) return std::nullopt;  // as WM_CHAR
  return KeyWithoutCode(virtual_key);
}

GdiWindowPresenter::GdiWindowPresenter(WindowsKeySource& keys, TextOutput& terminal,
                                       const Codeset& codeset, bool tell_on_error)
    : WindowPresenter(terminal),
      keys_(keys),
      terminal_(terminal),
      tell_on_error_(tell_on_error),
      typed_(codeset),
      pixels_(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, kBlack) {}

GdiWindowPresenter::~GdiWindowPresenter() {
  keys_.Join(nullptr);
  Close();
}

bool GdiWindowPresenter::Start() {
  // The promise goes with the thread, which may still be inside set_value when Start goes on.
  std::promise<HWND> created;
  std::future<HWND> window = created.get_future();
  thread_ = std::thread([this, created = std::move(created)]() mutable { RunWindow(created); });
  if (window.get() == nullptr) {
    thread_.join();
    return false;
  }
  SetTitleTo(TitleText::kTitle);
  keys_.Join(&mailbox_);
  return true;
}

void GdiWindowPresenter::RunWindow(std::promise<HWND>& created) {
  RegisterWindowClass(&Procedure);
  const int scale = ScaleForDesktop();
  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT frame{0, 0, kShownWidth * scale, kShownHeight * scale};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const HWND window = CreateWindowExW(0, kWindowClass, L"", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                      frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                      nullptr, GetModuleHandleW(nullptr), this);
  if (window != nullptr) {
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  window_ = window;  // before anyone hears of it, and before its end can clear it
  created.set_value(window);
  if (window == nullptr) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK GdiWindowPresenter::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {  // the presenter that creates the window comes with it
    // Windows hands the creation's data as an integer:
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(l);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  // The window's user data is a pointer kept as an integer:
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  auto* presenter = reinterpret_cast<GdiWindowPresenter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (presenter == nullptr) return DefWindowProcW(window, message, w, l);
  return presenter->Handle(window, message, w, l);
}

LRESULT GdiWindowPresenter::Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
  std::deque<Key> keys;
  switch (message) {
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the picture and its black bars cover everything
    case WM_SIZE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_CHAR:
      typed_.FeedUnit(static_cast<wchar_t>(w), keys);
      break;
    case WM_KEYDOWN:
      if (const std::optional<Key> key = KeyWithoutCharacter(static_cast<WORD>(w))) {
        keys.push_back(*key);
      }
      break;
    case WM_CLOSE:
      // Closed by the user: Ctrl-Break during the run, the end of the wait after it.
      mailbox_.Post(Key::Char(keycode::kCtrlC));
      mailbox_.Close();
      DestroyWindow(window);
      return 0;
    case kCloseByProgram:
      mailbox_.Close();
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, w, l);
  }
  for (const Key key : keys) mailbox_.Post(key);
  return 0;
}

void GdiWindowPresenter::Paint(HWND window) {
  PAINTSTRUCT paint;
  const HDC context = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  const RECT shown = FourByThreeIn(client.right, client.bottom);
  // The bars beside or above and below the picture.
  const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT bars[] = {{0, 0, client.right, shown.top},
                       {0, shown.bottom, client.right, client.bottom},
                       {0, shown.top, shown.left, shown.bottom},
                       {shown.right, shown.top, client.right, shown.bottom}};
  for (const RECT& bar : bars) {
    if (bar.right > bar.left && bar.bottom > bar.top) FillRect(context, &bar, black);
  }
  static const PaletteBitmap bitmap = MakePaletteBitmap();
  SetStretchBltMode(context, COLORONCOLOR);  // each shown pixel one of the screen's: crisp
  {
    const std::lock_guard<std::mutex> lock(pixels_mutex_);
    StretchDIBits(context, shown.left, shown.top, shown.right - shown.left,
                  shown.bottom - shown.top, 0, 0, kScreenWidth, kScreenHeight, pixels_.data(),
                  reinterpret_cast<const BITMAPINFO*>(&bitmap), DIB_RGB_COLORS, SRCCOPY);
  }
  EndPaint(window, &paint);
}

void GdiWindowPresenter::Draw(const Screen& screen) {
  const HWND window = window_;
  if (window == nullptr) return;
  {
    const std::lock_guard<std::mutex> lock(pixels_mutex_);
    const auto pixels = screen.pixels();
    std::transform(pixels.begin(), pixels.end(), pixels_.begin(),
                   [](std::uint8_t index) { return static_cast<std::uint8_t>(index & 0x0F); });
  }
  InvalidateRect(window, nullptr, FALSE);
}

void GdiWindowPresenter::SetTitle(const std::string& utf8) {
  if (const HWND window = window_; window != nullptr) SetWindowTextW(window, Widened(utf8).c_str());
}

void GdiWindowPresenter::TellOnError(std::string_view utf8) {
  if (!tell_on_error_) return;
  terminal_.Flush();
  const std::wstring line = Widened(std::string(utf8) + "\n");
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
                &written, nullptr);
}

void GdiWindowPresenter::CloseAtTheEnd() {
  keys_.Join(nullptr);
  Close();
}

void GdiWindowPresenter::Close() {
  if (const HWND window = window_; window != nullptr) PostMessageW(window, kCloseByProgram, 0, 0);
  if (thread_.joinable()) thread_.join();
}

}  // namespace fourier
