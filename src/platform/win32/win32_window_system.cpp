// The backend for Windows.
#include "platform/window_system.h"

// After the interface, whose constants it redefines as macros.
#include <windows.h>
#include <windowsx.h>

#include <deque>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velunar::platform {
namespace {

namespace chrono = std::chrono;

// The handle's type picks the call that frees it. A unique_ptr skips its deleter for null, so none
// of these sees a null handle.
struct Release {
  void operator()(HWND window) const { DestroyWindow(window); }
  void operator()(HDC context) const { DeleteDC(context); }
  void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};

// A Windows handle is itself a pointer, so the pointer is stripped here and unique_ptr puts it
// back: Owned<HWND> stores an HWND, not a pointer to one.
template <class Handle>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Release>;

HWND Native(WindowHandle window) { return reinterpret_cast<HWND>(window); }
HRGN Native(RegionHandle region) { return reinterpret_cast<HRGN>(region); }

// Passes on the result of a call that reports failure with zero or null.
template <class Result>
Result Require(Result result, const char* action) {
  if (!result) {
    // Read before the message is built, since a later call into Windows may overwrite it.
    const DWORD error = GetLastError();
    throw std::runtime_error(std::string("Cannot ") + action + ": error " + std::to_string(error));
  }
  return result;
}

std::wstring ToWide(const std::string& text) {
  std::wstring wide(text.size(), L'\0');  // UTF-16 never needs more units than UTF-8.
  const int size = static_cast<int>(text.size());
  // The result is zero for empty or unconvertible text, and the function then returns an empty
  // string.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size);
  return wide.substr(0, static_cast<std::size_t>(length));
}

std::string ToUtf8(std::wstring_view wide) {
  // A unit on its own takes at most three bytes, and a surrogate pair takes four where six are set
  // aside.
  std::string text(wide.size() * 3, '\0');  // Nor UTF-8 more than three for each of UTF-16's.
  const int size = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), size * 3, nullptr, nullptr);
  return text.substr(0, static_cast<std::size_t>(length));
}

// Pixels off the screen, in the screen's own format.
class Canvas {
 public:
  Canvas(int width, int height) {
    const Owned<HDC> screen(
        Require(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr), "reach the screen"));
    // Made to match the screen and not the memory context below, which starts out monochrome and
    // would yield a monochrome bitmap.
    pixels_.reset(Require(CreateCompatibleBitmap(screen.get(), width, height), "create a bitmap"));
    context_.reset(Require(CreateCompatibleDC(screen.get()), "create a device context"));
    SelectObject(context_.get(), pixels_.get());
  }

  // Expects the rows of the area from the top, without gaps. Pixels of 32 bits need no row
  // padding, and 0xRRGGBB is how such a bitmap lays out its colours.
  void SetPixels(Rect area, std::span<const Pixel> pixels) const {
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = area.Width();
    format.bmiHeader.biHeight = -area.Height();  // Negative for rows from the top.
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    StretchDIBits(Context(), area.left, area.top, area.Width(), area.Height(), 0, 0, area.Width(),
                  area.Height(), pixels.data(), &format, DIB_RGB_COLORS, SRCCOPY);
  }

  void Fill(Rect area, Pixel colour) const {
    SelectObject(Context(), GetStockObject(DC_BRUSH));
    // RGB keeps only the low byte of each argument, so the shifts need no masks: for 0x123456 they
    // give 0x12, 0x1234 and 0x123456, of which 0x12, 0x34 and 0x56 remain.
    SetDCBrushColor(Context(), RGB(colour >> 16, colour >> 8, colour));
    PatBlt(Context(), area.left, area.top, area.Width(), area.Height(), PATCOPY);
  }

  void CopyTo(HDC target, Rect part, Point at) const {
    BitBlt(target, at.x, at.y, part.Width(), part.Height(), Context(), part.left, part.top,
           SRCCOPY);
  }

  HDC Context() const { return context_.get(); }

 private:
  Owned<HBITMAP> pixels_;  // Outlives the context that uses it.
  Owned<HDC> context_;
};

// Drawing goes through two stages: Draw composes the scene on canvas_, and WM_PAINT copies the
// stale part to the window. Input goes the other way: WindowProcedure queues it in events_, and
// WaitForEvent hands it out one event at a time. Create has to come before the calls that use the
// window or the canvas.
class Win32WindowSystem final : public WindowSystem {
 public:
  std::string ExecutablePath() override {
    constexpr DWORD kLongestPath = 32768;
    std::wstring path(kLongestPath, L'\0');
    // The call returns the length without the closing null, so the resize cuts the buffer to the
    // path alone.
    path.resize(
        Require(GetModuleFileNameW(nullptr, path.data(), kLongestPath), "find the program"));
    return ToUtf8(path);
  }

  // MinGW's steady_clock is the wall clock in disguise, and jumps when that is set.
  Duration Now() override { return chrono::milliseconds(GetTickCount64()); }

  // This is local wall-clock time, so it starts again at midnight and moves when the clock is set.
  // At 01:02:03.004 it is 3723.004 seconds.
  Duration SinceMidnight() override {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return chrono::hours(local.wHour) + chrono::minutes(local.wMinute) +
           chrono::seconds(local.wSecond) + chrono::milliseconds(local.wMilliseconds);
  }

  Rect PrimaryScreen() override {
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }

  WindowHandle Create(const std::string& caption, Rect bounds) override {
    // The window has neither border nor caption, so its client area is as large as bounds and one
    // canvas pixel stands for one window pixel.
    canvas_.emplace(bounds.Width(), bounds.Height());

    // Without a background brush nothing is erased before painting, so nothing flickers.
    const std::wstring name = ToWide(caption);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = name.c_str();
    // The caption doubles as the class name, and the class stays registered after Destroy. A
    // second Create with the same caption would therefore fail here.
    Require(RegisterClassW(&window_class), "register the window class");

    // A tool window stays out of the taskbar.
    window_.reset(
        Require(CreateWindowExW(WS_EX_TOOLWINDOW, name.c_str(), name.c_str(), WS_POPUP | WS_SYSMENU,
                                bounds.left, bounds.top, bounds.Width(), bounds.Height(), nullptr,
                                nullptr, window_class.hInstance, nullptr),
                "create the window"));
    // Messages that arrive while CreateWindowExW is still running find no pointer and get the
    // default treatment. From here on the window refers to this object by address, so the object
    // must not move.
    SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return static_cast<WindowHandle>(reinterpret_cast<std::intptr_t>(window_.get()));
  }

  // No quit message is posted. The loop in main ends because the form clears its own handle after
  // this call.
  void Destroy() override { window_.reset(); }

  void Show() override {
    ShowWindow(window_.get(), SW_SHOW);
    // Sends any pending WM_PAINT at once, so the window fills with what is already on the canvas
    // without waiting for the message loop.
    UpdateWindow(window_.get());
  }

  void Hide() override { ShowWindow(window_.get(), SW_HIDE); }

  Point Position() override {
    RECT bounds{};
    Require(GetWindowRect(window_.get(), &bounds), "locate the window");
    return {bounds.left, bounds.top};
  }

  void Move(Point position) override {
    // The leading colons reach the Windows function past the member of the same name. The flags
    // keep size, stacking order and focus as they are, so a moving window stays topmost if it was
    // and does not take the keyboard.
    Require(::SetWindowPos(window_.get(), nullptr, position.x, position.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE),
            "move the window");
  }

  std::optional<Event> WaitForEvent(chrono::milliseconds timeout) override {
    if (events_.empty()) {
      // The loop below stops at the first event and can leave messages behind. MWMO_INPUTAVAILABLE
      // makes the wait return for those as well; without it, input that an earlier peek had
      // already seen would not end the wait.
      MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(timeout.count()), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
    }
    MSG message{};
    while (events_.empty() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      DispatchMessageW(&message);
    }
    // Quite normal: the time ran out, or the messages were of a kind that leaves no event, such as
    // WM_PAINT. The form then sees to its timers and waits again.
    if (events_.empty()) {
      return std::nullopt;
    }
    const Event event = events_.front();
    events_.pop_front();
    return event;
  }

  PictureHandle CreatePicture(int width, int height) override {
    pictures_.emplace_back(width, height);
    // The handle is the picture's index, so the first is 0. Pictures are never removed, which
    // keeps earlier handles valid even when the vector grows and moves its elements.
    return PictureHandle{pictures_.size() - 1};
  }

  void SetPixels(PictureHandle picture, Rect area, std::span<const Pixel> pixels) override {
    Picture(picture).SetPixels(area, pixels);
  }

  void Draw(Rect area, Pixel ground, std::span<const PlacedPicture> pictures) override {
    canvas_->Fill(area, ground);
    // Later pictures cover earlier ones, so the caller's order is the stacking order.
    for (const auto& [picture, part, at] : pictures) {
      Picture(picture).CopyTo(canvas_->Context(), part, at);
    }
    const RECT changed{area.left, area.top, area.right, area.bottom};
    // Only marks the area as stale. Several calls before the next WM_PAINT add up, and the window
    // then gets the canvas as it stands at that time.
    InvalidateRect(window_.get(), &changed, FALSE);
  }

  // Unlike Move, this and the region calls below report failure through their result and do not
  // throw.
  bool SetWindowPos(WindowHandle window, WindowHandle insert_after, int x, int y, int width,
                    int height, unsigned flags) override {
    return ::SetWindowPos(Native(window), Native(insert_after), x, y, width, height, flags) != 0;
  }

  bool SetWindowRgn(WindowHandle window, RegionHandle region, int redraw) override {
    return ::SetWindowRgn(Native(window), Native(region), redraw) != 0;
  }

  RegionHandle CreateRectRgn(int left, int top, int right, int bottom) override {
    return RegionHandle{reinterpret_cast<std::intptr_t>(::CreateRectRgn(left, top, right, bottom))};
  }

  bool CombineRgn(RegionHandle destination, RegionHandle first, RegionHandle second,
                  int mode) override {
    // The call returns the kind of region it made. An empty region is a success too, since only
    // ERROR is zero.
    return ::CombineRgn(Native(destination), Native(first), Native(second), mode) != ERROR;
  }

  bool DeleteObject(RegionHandle region) override { return ::DeleteObject(Native(region)) != 0; }

 private:
  // Only notes events down. Handlers run later, from the form's own loop, so no exception has to
  // pass through Windows and no handler can run behind a message box.
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) noexcept {
    auto* self = reinterpret_cast<Win32WindowSystem*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->Handle(message, wparam, lparam)) {
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  bool Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    // The macros keep the sign, which matters while the mouse is captured: five pixels left of the
    // window is -5, not 65531. For messages other than the mouse's the value means nothing and
    // goes unused.
    const Point mouse{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    switch (message) {
      case WM_LBUTTONDOWN:
        SetCapture(window_.get());  // To hear of the release wherever it happens.
        events_.push_back({Event::Kind::LeftButtonDown, mouse});
        return true;
      case WM_LBUTTONUP:
        ReleaseCapture();
        events_.push_back({Event::Kind::LeftButtonUp, mouse});
        return true;
      case WM_CLOSE:
        // Handled here because the default would destroy the window behind the back of window_ and
        // the form. The form answers the event with Unload, which ends in Destroy.
        events_.push_back({Event::Kind::CloseRequest});
        return true;
      // Windows uses the low four bits of the command itself, so they are masked off before
      // comparing. Other commands keep their default effect.
      case WM_SYSCOMMAND:
        // Alt or F10 would enter the loop of an invisible menu, and the timers would stand still.
        return (wparam & 0xFFF0) == SC_KEYMENU;
      case WM_PAINT:
        Paint();
        return true;
      default:
        return false;
    }
  }

  void Paint() const {
    PAINTSTRUCT paint{};
    // BeginPaint also marks the stale area as up to date. Without it Windows would send WM_PAINT
    // again and again.
    HDC target = BeginPaint(window_.get(), &paint);
    const auto [left, top, right, bottom] = paint.rcPaint;
    canvas_->CopyTo(target, {left, top, right, bottom}, {left, top});
    EndPaint(window_.get(), &paint);
  }

  // The index is not checked, so the handle must come from CreatePicture on this same object.
  Canvas& Picture(PictureHandle picture) { return pictures_[static_cast<std::size_t>(picture)]; }

  // In this order, each outlives what uses it.
  std::deque<Event> events_;
  std::vector<Canvas> pictures_;
  // Empty until Create, which is the first to know the size.
  std::optional<Canvas> canvas_;
  // Last, so that it is destroyed first: DestroyWindow still calls WindowProcedure, which reaches
  // back into this object.
  Owned<HWND> window_;
};

}  // namespace

std::unique_ptr<WindowSystem> Connect() { return std::make_unique<Win32WindowSystem>(); }

// Without an owner window, MB_TASKMODAL is what blocks input to this thread's other windows, and
// MB_TOPMOST lifts the box above a form that is topmost itself. The box runs its own message loop,
// so a window still on the screen goes on being repainted from its canvas.
void ReportFailure(const std::string& title, const std::string& message) {
  MessageBoxW(nullptr, ToWide(message).c_str(), ToWide(title).c_str(),
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
}

}  // namespace velunar::platform
