// The Win32 window: one top-level window drawn with Direct2D.
//
// Frames run only when something asks: input that changes what is shown, Invalidate from
// any thread (one posted message however many calls), a timed request of the last frame
// (a one-shot timer), a resize, a DPI change or the system asking to repaint. With nothing
// to do the thread sleeps in GetMessageW.
//
// Screen readers: the first WM_GETOBJECT for the client object or the UI Automation root
// turns on the accessibility tree (access_win32.h); from then on every laid-out frame builds
// it and raises the events of what changed. Until a client asks, frames record no semantics.
#include <windows.h>
#include <windowsx.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>

#include "internal/base/utf.h"
#include "internal/toolkit/access_win32.h"
#include "internal/toolkit/input.h"
#include "internal/toolkit/render_d2d.h"
#include "internal/toolkit/uia_decls.h"
#include "internal/toolkit/window.h"

namespace quorvex::toolkit {

namespace {

using win::ComPtr;

constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT kCloseMessage = WM_APP + 2;
constexpr UINT_PTR kFrameTimer = 1;
constexpr wchar_t kClassName[] = L"QuorvexToolkitWindow";

Error LastError(const char* context) {
  return win::HrError(context, HRESULT_FROM_WIN32(GetLastError()));
}

// The system cursors by number: IDC_* are narrow-string resources unless UNICODE is set.
HCURSOR SystemCursor(WORD id) {
  return LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
}
constexpr WORD kArrowCursor = 32512, kHandCursor = 32649;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class Win32Window : public Window {
 public:
  ~Win32Window() override {
    access_.reset();
    renderer_.Reset();
    target_.Reset();
    if (hwnd_ && !destroyed_) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }

  Error Open(const WindowOptions& o) {
    // The manifest asks for per-monitor DPI awareness; a program started without one (a
    // test, a tool) asks here. Fails harmlessly when the manifest already set it.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    auto factory = D2DFactory();
    if (factory.err) return factory.err;
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Win32Window::Proc;
    wc.hInstance = inst;
    wc.hCursor = SystemCursor(kArrowCursor);
    wc.hIcon = LoadIconW(inst, MAKEINTRESOURCEW(1));
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return LastError("register window class");
    }
    background_ = o.background;
    title_ = o.title;
    min_dp_ = {o.minWidthDp, o.minHeightDp};
    dpi_ = GetDpiForSystem();
    RECT r{0, 0, Px(o.widthDp), Px(o.heightDp)};
    AdjustWindowRectExForDpi(&r, kStyle, FALSE, 0, dpi_);
    const std::wstring title = Widen(o.title);
    hwnd_ = CreateWindowExW(0, kClassName, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr, inst, this);
    if (!hwnd_) return LastError("create window");
    // The window may have landed on a monitor of another density than the primary one.
    const UINT actual = GetDpiForWindow(hwnd_);
    if (actual != 0 && actual != dpi_) {
      dpi_ = actual;
      RECT a{0, 0, Px(o.widthDp), Px(o.heightDp)};
      AdjustWindowRectExForDpi(&a, kStyle, FALSE, 0, dpi_);
      SetWindowPos(hwnd_, nullptr, 0, 0, a.right - a.left, a.bottom - a.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    hand_ = SystemCursor(kHandCursor);
    arrow_ = SystemCursor(kArrowCursor);
    return {};
  }

  void Invalidate() override {
    if (!wake_pending_.exchange(true)) PostMessageW(hwnd_, kWakeMessage, 0, 0);
  }

  void Close() override {
    close_.store(true);
    PostMessageW(hwnd_, kCloseMessage, 0, 0);
  }
  Error SetClipboard(std::string_view text) override { return win::SetClipboardText(hwnd_, text); }

  Error Run(const FrameFn& frame) override {
    frame_ = &frame;
    need_ = true;
    // The first frame is drawn while the window is still hidden, so it appears whole.
    Paint();
    if (!err_ && !destroyed_ && !close_.load()) {
      ShowWindow(hwnd_, SW_SHOWNORMAL);
      UpdateWindow(hwnd_);
    }
    MSG msg;
    while (!destroyed_ && !err_) {
      BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got == -1) return LastError("wait for events");
      if (got == 0) break;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    frame_ = nullptr;
    return err_;
  }

 private:
  static constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

  int Px(float dp) const { return static_cast<int>(std::lround(dp * dpi_ / 96.0f)); }
  float Scale() const { return dpi_ / 96.0f; }

  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!self) return DefWindowProcW(h, m, w, l);
    return self->Handle(h, m, w, l);
  }

  LRESULT Handle(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
      case kWakeMessage:
        wake_pending_.store(false);
        Request();
        return 0;
      case kCloseMessage:
      case WM_CLOSE:
        DestroyWindow(h);
        return 0;
      case WM_DESTROY:
        if (access_) access_->Disconnect();
        destroyed_ = true;
        PostQuitMessage(0);
        return 0;
      case WM_NCDESTROY:
        SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        break;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        Paint();
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // every frame covers the whole window
      case WM_SIZE:
        // Showing the window sends the size its target was made with: resizing to it anyway
        // rebuilds the target's buffers (under Wine, its swap chain), on the way to the first
        // frame on screen.
        if (target_ && (target_->GetPixelSize().width != LOWORD(l) ||
                        target_->GetPixelSize().height != HIWORD(l))) {
          const HRESULT hr = target_->Resize(D2D1::SizeU(LOWORD(l), HIWORD(l)));
          if (FAILED(hr)) DropTarget();
        }
        Request();
        return 0;
      case WM_GETMINMAXINFO: {
        RECT r{0, 0, Px(min_dp_.x), Px(min_dp_.y)};
        AdjustWindowRectExForDpi(&r, kStyle, FALSE, 0, dpi_);
        auto* mm = reinterpret_cast<MINMAXINFO*>(l);
        mm->ptMinTrackSize = {r.right - r.left, r.bottom - r.top};
        return 0;
      }
      case WM_DPICHANGED: {
        dpi_ = HIWORD(w);
        const RECT* r = reinterpret_cast<const RECT*>(l);
        SetWindowPos(h, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        Request();
        return 0;
      }
      case WM_TIMER:
        if (w == kFrameTimer) {
          KillTimer(h, kFrameTimer);
          timer_at_ = 0;
          Request();
        }
        return 0;
      case WM_MOUSEMOVE:
        if (!tracking_) {
          TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
          tracking_ = TrackMouseEvent(&t) != FALSE;
        }
        Pointer(PointerEvent::Kind::kMove, l);
        return 0;
      case WM_MOUSELEAVE:
        tracking_ = false;
        if (input_.Pointer({PointerEvent::Kind::kLeave, {}, 0})) Request();
        UpdateCursor();
        return 0;
      case WM_LBUTTONDOWN:
        SetCapture(h);
        Pointer(PointerEvent::Kind::kPress, l);
        return 0;
      case WM_LBUTTONUP:
        ReleaseCapture();
        Pointer(PointerEvent::Kind::kRelease, l);
        return 0;
      case WM_MOUSEWHEEL: {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        ScreenToClient(h, &p);
        const float notches = GET_WHEEL_DELTA_WPARAM(w) / static_cast<float>(WHEEL_DELTA);
        // One notch moves the content by about three lines of body text.
        PointerEvent e{
            PointerEvent::Kind::kScroll, {float(p.x), float(p.y)}, -notches * 48 * Scale()};
        if (input_.Pointer(e)) Request();
        return 0;
      }
      case WM_ACTIVATE:
        // Back in the window while a reader listens: a control takes the focus if none has
        // it. The system tells the reader of the activation; it then asks for the focus.
        if (access_ && LOWORD(w) != WA_INACTIVE && input_.FocusFirst()) Request();
        return DefWindowProcW(h, m, w, l);
      case WM_KEYDOWN: {
        KeyEvent k;
        switch (w) {
          case VK_TAB:
            k.key = KeyEvent::Key::kTab;
            break;
          case VK_RETURN:
            k.key = KeyEvent::Key::kEnter;
            break;
          case VK_SPACE:
            k.key = KeyEvent::Key::kSpace;
            break;
          case VK_ESCAPE:
            k.key = KeyEvent::Key::kEscape;
            break;
          case VK_UP:
            k.key = KeyEvent::Key::kUp;
            break;
          case VK_DOWN:
            k.key = KeyEvent::Key::kDown;
            break;
          case VK_PRIOR:
            k.key = KeyEvent::Key::kPageUp;
            break;
          case VK_NEXT:
            k.key = KeyEvent::Key::kPageDown;
            break;
          case VK_HOME:
            k.key = KeyEvent::Key::kHome;
            break;
          case VK_END:
            k.key = KeyEvent::Key::kEnd;
            break;
          default:
            return DefWindowProcW(h, m, w, l);
        }
        k.shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if (input_.Key(k)) Request();
        return 0;
      }
      case WM_GETOBJECT: {
        LRESULT r = 0;
        if (GetAccessObject(w, l, &r)) return r;
        break;
      }
      case win::kAccessCallMessage:
        win::AccessModel::RunCall(l);
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(l) == HTCLIENT) {
          SetCursor(input_.CurrentCursor() == Cursor::kHand ? hand_ : arrow_);
          return TRUE;
        }
        break;
      default:
        break;
    }
    return DefWindowProcW(h, m, w, l);
  }

  // The client object or UI Automation root for a screen reader. The first request turns the
  // tree on and lays out a frame at once, so the first answer already holds the screen.
  bool GetAccessObject(WPARAM w, LPARAM l, LRESULT* out) {
    const LONG id = static_cast<LONG>(l);
    if (id != static_cast<LONG>(OBJID_CLIENT) && id != win::kUiaRootObjectId) return false;
    if (destroyed_) return false;
    if (!access_) {
      access_ = std::make_unique<win::AccessBridge>(
          hwnd_,
          [this](const void* tag) {
            if (input_.Activate(tag)) Request();
          },
          [this](const void* tag) {
            if (input_.Focus(tag)) Request();
          },
          [this](const void* scroller, RectF rect) {
            if (input_.Reveal(scroller, rect)) Request();
          },
          [this](const void* scroller, float px, bool replace) {
            if (input_.ScrollBy(scroller, px, replace)) Request();
          });
      ops_.SetSemantics(true);
      need_ = true;
      if (!painting_) Paint();
      // A reader listens: a control has the focus from now on (told with the next frame,
      // after the first tree, which raises nothing).
      input_.SetAssistive(true);
      if (GetForegroundWindow() == hwnd_ && input_.FocusFirst()) Request();
    }
    return access_->GetObject(w, l, out);
  }

  void Pointer(PointerEvent::Kind k, LPARAM l) {
    PointerEvent e{k, {float(GET_X_LPARAM(l)), float(GET_Y_LPARAM(l))}, 0};
    if (input_.Pointer(e)) Request();
    UpdateCursor();
  }

  void UpdateCursor() {
    const Cursor c = input_.CurrentCursor();
    if (c == shown_cursor_) return;
    shown_cursor_ = c;
    SetCursor(c == Cursor::kHand ? hand_ : arrow_);
  }

  // A new frame, drawn when the queue has nothing more urgent (WM_PAINT comes last).
  void Request() {
    need_ = true;
    if (!destroyed_) InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void DropTarget() {
    renderer_.Reset();
    target_.Reset();
  }

  // Lays out a frame when one was asked for, then draws the last frame's ops. A paint the
  // system asks for alone (uncovering) redraws without laying out again.
  void Paint() {
    if (destroyed_ || close_.load() || !frame_ || painting_) return;
    painting_ = true;
    PaintFrame();
    painting_ = false;
  }

  void PaintFrame() {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0) return;  // minimised
    if (!target_) {
      auto factory = D2DFactory();
      if (factory.err) {
        err_ = factory.err;
        return;
      }
      D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
          D2D1_RENDER_TARGET_TYPE_DEFAULT,
          D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96, 96);
      HRESULT hr = factory.value->CreateHwndRenderTarget(
          props, D2D1::HwndRenderTargetProperties(hwnd_, D2D1::SizeU(w, h)), &target_);
      if (FAILED(hr)) {
        err_ = win::HrError("create render target", hr);
        return;
      }
    }
    const auto now = std::chrono::steady_clock::now();
    if (need_) {
      need_ = false;
      ops_.Reset();
      Context ctx;
      ctx.constraints = Constraints::Exact({w, h});
      ctx.pxPerDp = ctx.pxPerSp = Scale();
      ctx.now = now;
      ctx.ops = &ops_;
      ctx.input = &input_;
      (*frame_)(ctx);
      if (close_.load()) return;
      if (input_.EndFrame(ops_)) need_ = true;
      if (access_) access_->Update(AccessTree::Build(ops_, title_, {w, h}));
      UpdateCursor();
      const FrameRequest req = NextFrame(ops_, now);
      need_ = need_ || req.now;
      Schedule(req.at_ns);
    }
    const HRESULT hr = renderer_.Draw(target_.Get(), ops_, background_);
    if (hr == static_cast<HRESULT>(D2DERR_RECREATE_TARGET)) {
      DropTarget();
      need_ = true;
    } else if (FAILED(hr)) {
      err_ = win::HrError("draw", hr);
      return;
    }
    if (need_) InvalidateRect(hwnd_, nullptr, FALSE);
  }

  void Schedule(int64_t at_ns) {
    if (at_ns == 0) return;
    if (timer_at_ != 0 && timer_at_ <= at_ns) return;
    const int64_t ms = std::max<int64_t>((at_ns - NowNs() + 999'999) / 1'000'000, 1);
    timer_at_ = at_ns;
    SetTimer(hwnd_, kFrameTimer, static_cast<UINT>(std::min<int64_t>(ms, INT32_MAX)), nullptr);
  }

  HWND hwnd_ = nullptr;  // set once by Open; other threads only post to it
  UINT dpi_ = 96;
  PointF min_dp_{};
  Color background_;
  std::string title_;
  ComPtr<ID2D1HwndRenderTarget> target_;
  D2DRenderer renderer_;
  HCURSOR hand_ = nullptr, arrow_ = nullptr;
  Cursor shown_cursor_ = Cursor::kDefault;
  std::atomic<bool> wake_pending_{false};
  std::atomic<bool> close_{false};
  bool need_ = false, destroyed_ = false, tracking_ = false, painting_ = false;
  int64_t timer_at_ = 0;
  const FrameFn* frame_ = nullptr;
  Error err_;
  Input input_;
  Ops ops_;
  std::unique_ptr<win::AccessBridge> access_;  // once a screen reader asked
};

}  // namespace

Result<std::unique_ptr<Window>> OpenWindow(const WindowOptions& options) {
  auto w = std::make_unique<Win32Window>();
  if (Error err = w->Open(options)) return {nullptr, err};
  return {std::move(w), {}};
}

}  // namespace quorvex::toolkit
