#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "internal/base/utf.h"
#include "internal/toolkit/access_atk.h"
#include "internal/toolkit/input.h"
#include "internal/toolkit/render_cairo.h"
#include "internal/toolkit/window.h"

namespace quorvex::toolkit {

namespace {

Error SdlError(const char* context) {
  return Error(std::string(context) + ": " + SDL_GetError());
}

// SDL reports no scale on X11: the desktop's choice is the Xft.dpi resource.
float XftScale() {
  struct CloseDisplay {
    void operator()(Display* d) const { XCloseDisplay(d); }
  };
  std::unique_ptr<Display, CloseDisplay> d(XOpenDisplay(nullptr));
  if (!d) return 1;
  float dpi = 0;
  if (char* rms = XResourceManagerString(d.get())) {
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(rms)) {
      char* type = nullptr;
      XrmValue v{};
      if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &v) && v.addr) {
        dpi = static_cast<float>(std::atof(v.addr));
      }
      XrmDestroyDatabase(db);
    }
  }
  return dpi > 0 ? dpi / 96 : 1;
}

// A key press or release from the X server as GTK gives it to the accessibility bridge: the
// keysym after the modifiers, their mask, the hardware code, the server's time, and the text
// the key types when that is a visible character, or else the keysym's name ("KP_Enter",
// "space"), which is what readers match their commands by.
bool X11Key(const SDL_SysWMmsg* msg, AtkAdapter::KeyInfo* out) {
  if (!msg || msg->subsystem != SDL_SYSWM_X11) return false;
  XEvent xe = msg->msg.x11.event;
  if (xe.type != KeyPress && xe.type != KeyRelease) return false;
  XKeyEvent& k = xe.xkey;
  KeySym sym = NoSymbol;
  char buf[8];
  XLookupString(&k, buf, sizeof buf, &sym, nullptr);
  out->press = xe.type == KeyPress;
  out->keyval = static_cast<uint32_t>(sym);
  out->state = k.state;
  out->keycode = static_cast<uint16_t>(k.keycode);
  out->time = static_cast<uint32_t>(k.time);
  out->text.clear();
  uint32_t c = 0;
  if ((sym > 0x20 && sym < 0x7f) || (sym > 0xa0 && sym <= 0xff)) {
    c = static_cast<uint32_t>(sym);
  } else if ((sym & 0xff000000) == 0x01000000) {
    c = static_cast<uint32_t>(sym & 0x00ffffff);
    if (c <= 0x20 || (c >= 0x7f && c <= 0xa0) || c > 0x10ffff || (c >= 0xd800 && c < 0xe000)) {
      c = 0;
    }
  }
  if (c != 0) {
    AppendUtf8(out->text, c);
  } else if (const char* name = sym != NoSymbol ? XKeysymToString(sym) : nullptr) {
    out->text = name;
  }
  return true;
}

class SdlWindow : public Window {
 public:
  ~SdlWindow() override {
    atk_.reset();
    if (tex_) SDL_DestroyTexture(tex_);
    if (ren_) SDL_DestroyRenderer(ren_);
    if (win_) SDL_DestroyWindow(win_);
    if (hand_) SDL_FreeCursor(hand_);
    if (arrow_) SDL_FreeCursor(arrow_);
    if (inited_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  Error Open(const WindowOptions& o) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SdlError("init video");
    inited_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    // With no display to reach, SDL falls back to a driver that shows nothing, and the wizard
    // would wait for clicks on a window nobody can see. Such a driver only when asked for.
    const std::string_view name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && std::getenv("SDL_VIDEODRIVER") == nullptr) {
      return Error("no display could be reached (DISPLAY, WAYLAND_DISPLAY)");
    }
    scale_ = driver && std::string_view(driver) == "x11" ? XftScale() : 1;
    background_ = o.background;
    title_ = o.title;
    auto px = [this](float dp) { return static_cast<int>(std::lround(dp * scale_)); };
    win_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                            px(o.widthDp), px(o.heightDp),
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!win_) return SdlError("create window");
    ren_ = SDL_CreateRenderer(win_, -1, SDL_RENDERER_SOFTWARE);
    if (!ren_) return SdlError("create renderer");
    // After the renderer: creating it may recreate the native window.
    SDL_SetWindowMinimumSize(win_, px(o.minWidthDp), px(o.minHeightDp));
    wake_type_ = SDL_RegisterEvents(1);
    if (wake_type_ == static_cast<Uint32>(-1)) return SdlError("register events");
    return {};
  }

  void Invalidate() override {
    if (!wake_pending_.exchange(true)) PushWake();
  }

  void Close() override {
    close_.store(true);
    PushWake();
  }
  Error SetClipboard(std::string_view text) override {
    if (SDL_SetClipboardText(std::string(text).c_str()) != 0) return SdlError("set clipboard");
    return Error();
  }

  Error Run(const FrameFn& frame) override {
    bool need = true;
    int64_t next_at = 0;
    bool served = false;  // the bridge had work on the last turn: a client is talking
    for (;;) {
      if (close_.load()) return {};
      if (atk_) {
        served = atk_->Pump();
        need |= needs_frame_;
        needs_frame_ = false;
      }
      // How long to wait for an event: not at all when a frame is due, until the next
      // timed frame, or forever; while the bridge is up, no longer than it may wait for
      // its connections (SDL cannot wait on them), briefly while a client is talking.
      int wait_ms = -1;
      if (need) {
        wait_ms = 0;
      } else if (next_at != 0) {
        wait_ms = static_cast<int>(std::max<int64_t>((next_at - NowNs()) / 1'000'000, 0));
      }
      if (atk_) {
        const int poll_ms = served ? 1 : 50;
        wait_ms = wait_ms < 0 ? poll_ms : std::min(wait_ms, poll_ms);
      } else if (!atk_tried_ && shown_) {
        if (access_at_ == 0) access_at_ = NowNs() + kAccessAfterNs;
        const int left = static_cast<int>(std::max<int64_t>((access_at_ - NowNs()) / 1'000'000, 0));
        wait_ms = wait_ms < 0 ? left : std::min(wait_ms, left);
      }
      SDL_Event ev;
      bool got;
      if (wait_ms < 0) {
        if (SDL_WaitEvent(&ev) != 1) return SdlError("wait for events");
        got = true;
      } else if (wait_ms == 0) {
        got = SDL_PollEvent(&ev) == 1;
      } else {
        got = SDL_WaitEventTimeout(&ev, wait_ms) == 1;
      }
      if (!got && next_at != 0 && NowNs() >= next_at) {
        need = true;
        next_at = 0;
      }
      // The bridge starts a moment after the window was shown, between events: its start
      // waits on D-Bus (tens of ms while the bus starts its accessibility service), and the
      // window's map and first picture must have reached the X server before that.
      if (!got && !atk_tried_ && access_at_ != 0 && NowNs() >= access_at_) {
        atk_tried_ = true;
        StartAccess();
        need |= atk_ != nullptr;
      }
      if (got) {
        if (Handle(ev)) return {};
        need |= needs_frame_;
        needs_frame_ = false;
        continue;  // drain pending events before drawing
      }
      if (!need) continue;
      need = false;
      FrameResult r = DrawFrame(frame);
      if (r.err) return r.err;
      need = r.again_now;
      next_at = r.next_at;
    }
  }

 private:
  struct FrameResult {
    Error err;
    bool again_now = false;
    int64_t next_at = 0;
  };

  static int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  static constexpr int64_t kAccessAfterNs = 100'000'000;

  // Publishes the tree to screen readers when the desktop has an accessibility bus. Done
  // after the first frame is on screen, so starting the bridge does not delay it; a display
  // nobody sees (SDL's dummy driver in tests) gets none.
  void StartAccess() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::string_view(driver) != "x11" && std::string_view(driver) != "wayland")) {
      return;
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(ren_, &w, &h) != 0) return;
    AtkAdapter::Hooks hooks;
    hooks.screenRect = [this] {
      int x = 0, y = 0, ww = 0, wh = 0;
      SDL_GetWindowPosition(win_, &x, &y);
      SDL_GetWindowSize(win_, &ww, &wh);
      return Rect{{x, y}, {x + ww, y + wh}};
    };
    hooks.activate = [this](const void* tag) {
      const bool took = input_.Activate(tag);
      needs_frame_ |= took;
      return took;
    };
    hooks.focus = [this](const void* tag) {
      const bool took = input_.Focus(tag);
      needs_frame_ |= took;
      return took;
    };
    atk_ = AtkAdapter::Start(title_, {w, h}, std::move(hooks));
    if (!atk_) return;
    ops_.SetSemantics(true);
    // The X server's own key events, each ahead of SDL's for the same key: the reader hears
    // the key before the controls do (Handle).
    if (std::string_view(driver) == "x11") SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // The window may be active already: the reader is told so, and of a focused control.
    input_.SetAssistive(true);
    Activated((SDL_GetWindowFlags(win_) & SDL_WINDOW_INPUT_FOCUS) != 0);
  }

  // The window gained or lost the desktop's focus while a reader listens: a control takes
  // the keyboard focus if none has it (told with the next frame), and the reader hears of
  // the activation.
  void Activated(bool active) {
    if (active) needs_frame_ |= input_.FocusFirst();
    atk_->SetActive(active);
  }

  void PushWake() {
    SDL_Event e{};
    e.type = wake_type_;
    SDL_PushEvent(&e);
  }

  // Pixels per window coordinate (2 on a high-density display that reports points).
  float Density() const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(win_, &ww, &wh);
    SDL_GetRendererOutputSize(ren_, &pw, &ph);
    return ww > 0 && pw > 0 ? static_cast<float>(pw) / ww : 1;
  }

  void Pointer(PointerEvent::Kind k, float x, float y, float scroll = 0) {
    const float d = Density();
    needs_frame_ |= input_.Pointer({k, {x * d, y * d}, scroll});
    UpdateCursor();
  }

  // The cursors are made when first shown: loading them from the cursor theme is not worth
  // holding the first frame for.
  void UpdateCursor() {
    Cursor c = input_.CurrentCursor();
    if (c == shown_cursor_) return;
    shown_cursor_ = c;
    SDL_Cursor*& sc = c == Cursor::kHand ? hand_ : arrow_;
    if (!sc) {
      sc = SDL_CreateSystemCursor(c == Cursor::kHand ? SDL_SYSTEM_CURSOR_HAND
                                                     : SDL_SYSTEM_CURSOR_ARROW);
    }
    if (sc) SDL_SetCursor(sc);
  }

  // Returns true when the window was closed.
  bool Handle(const SDL_Event& ev) {
    if (ev.type == wake_type_) {
      wake_pending_.store(false);
      needs_frame_ = true;
      return close_.load();
    }
    switch (ev.type) {
      case SDL_QUIT:
        return true;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return true;
          case SDL_WINDOWEVENT_LEAVE:
            needs_frame_ |= input_.Pointer({PointerEvent::Kind::kLeave, {}, 0});
            UpdateCursor();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (atk_) Activated(ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
            needs_frame_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEMOTION:
        mouse_x_ = static_cast<float>(ev.motion.x);
        mouse_y_ = static_cast<float>(ev.motion.y);
        Pointer(PointerEvent::Kind::kMove, mouse_x_, mouse_y_);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.button != SDL_BUTTON_LEFT) break;
        mouse_x_ = static_cast<float>(ev.button.x);
        mouse_y_ = static_cast<float>(ev.button.y);
        Pointer(ev.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::kPress
                                               : PointerEvent::Kind::kRelease,
                mouse_x_, mouse_y_);
        break;
      case SDL_MOUSEWHEEL: {
        float notches = ev.wheel.preciseY;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // One notch moves the content by about three lines of body text.
        Pointer(PointerEvent::Kind::kScroll, mouse_x_, mouse_y_,
                -notches * 48 * scale_ * Density());
        break;
      }
      case SDL_SYSWMEVENT: {
        AtkAdapter::KeyInfo key;
        if (atk_ && X11Key(ev.syswm.msg, &key)) {
          const bool consumed = AtkAdapter::DeliverKey(key);
          // SDL's press event for this key comes next; a key the reader took is its own.
          if (key.press) swallow_press_ = consumed;
        }
        break;
      }
      case SDL_KEYDOWN: {
        if (std::exchange(swallow_press_, false)) break;
        KeyEvent k;
        switch (ev.key.keysym.sym) {
          case SDLK_TAB:
            k.key = KeyEvent::Key::kTab;
            break;
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
            k.key = KeyEvent::Key::kEnter;
            break;
          case SDLK_SPACE:
            k.key = KeyEvent::Key::kSpace;
            break;
          case SDLK_ESCAPE:
            k.key = KeyEvent::Key::kEscape;
            break;
          case SDLK_UP:
            k.key = KeyEvent::Key::kUp;
            break;
          case SDLK_DOWN:
            k.key = KeyEvent::Key::kDown;
            break;
          case SDLK_PAGEUP:
            k.key = KeyEvent::Key::kPageUp;
            break;
          case SDLK_PAGEDOWN:
            k.key = KeyEvent::Key::kPageDown;
            break;
          case SDLK_HOME:
            k.key = KeyEvent::Key::kHome;
            break;
          case SDLK_END:
            k.key = KeyEvent::Key::kEnd;
            break;
          default:
            return false;
        }
        k.shift = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
        needs_frame_ |= input_.Key(k);
        break;
      }
      default:
        break;
    }
    return false;
  }

  FrameResult DrawFrame(const FrameFn& frame) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(ren_, &w, &h) != 0) return {SdlError("window size")};
    if (w <= 0 || h <= 0) return {};
    if (!tex_ || w != tex_w_ || h != tex_h_) {
      if (tex_) SDL_DestroyTexture(tex_);
      tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      if (!tex_) return {SdlError("create texture")};
      tex_w_ = w;
      tex_h_ = h;
    }
    const auto now = std::chrono::steady_clock::now();
    ops_.Reset();
    Context ctx;
    ctx.constraints = Constraints::Exact({w, h});
    ctx.pxPerDp = ctx.pxPerSp = scale_ * Density();
    ctx.now = now;
    ctx.ops = &ops_;
    ctx.input = &input_;
    frame(ctx);
    if (close_.load()) return {};

    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex_, nullptr, &pixels, &pitch) != 0) return {SdlError("lock texture")};
    {
      cairo_surface_t* s = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels),
                                                               CAIRO_FORMAT_ARGB32, w, h, pitch);
      cairo_t* cr = cairo_create(s);
      Render(cr, ops_, background_);
      cairo_destroy(cr);
      cairo_surface_flush(s);
      cairo_surface_destroy(s);
    }
    SDL_UnlockTexture(tex_);
    SDL_RenderCopy(ren_, tex_, nullptr, nullptr);
    // Mapped now, between the copy and the present: on X11 a picture put into a window that
    // is not mapped yet is dropped, so a window shown after its first present stays empty
    // until the expose that follows the map has been answered by a second frame. Shown
    // before the copy, it would stand empty while the frame is copied into it.
    if (!shown_) {
      SDL_ShowWindow(win_);
      shown_ = true;
    }
    SDL_RenderPresent(ren_);
    if (atk_) atk_->Update(ops_, {w, h});

    FrameResult r;
    r.again_now = input_.EndFrame(ops_);
    UpdateCursor();
    FrameRequest req = NextFrame(ops_, now);
    r.again_now |= req.now;
    r.next_at = req.at_ns;
    return r;
  }

  bool inited_ = false;
  SDL_Window* win_ = nullptr;
  SDL_Renderer* ren_ = nullptr;
  SDL_Texture* tex_ = nullptr;
  int tex_w_ = 0, tex_h_ = 0;
  SDL_Cursor* hand_ = nullptr;
  SDL_Cursor* arrow_ = nullptr;
  Cursor shown_cursor_ = Cursor::kDefault;
  Uint32 wake_type_ = 0;
  std::atomic<bool> wake_pending_{false};
  std::atomic<bool> close_{false};
  float scale_ = 1;
  Color background_;
  bool shown_ = false;
  bool needs_frame_ = false;
  bool swallow_press_ = false;  // a screen reader consumed the key SDL reports next
  float mouse_x_ = 0, mouse_y_ = 0;
  Input input_;
  Ops ops_;
  std::string title_;
  bool atk_tried_ = false;
  int64_t access_at_ = 0;  // when the bridge is to start: a moment after the window showed
  std::unique_ptr<AtkAdapter> atk_;  // after input_: its hooks use it
};

}  // namespace

Result<std::unique_ptr<Window>> OpenWindow(const WindowOptions& options) {
  auto w = std::make_unique<SdlWindow>();
  if (Error err = w->Open(options)) return {nullptr, err};
  return {std::move(w), {}};
}

}  // namespace quorvex::toolkit
