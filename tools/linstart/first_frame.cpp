// qx-first-frame TITLE PROGRAM [ARGS...]: starts PROGRAM and prints the milliseconds from
// just before its start until a window titled TITLE is on screen with its first frame drawn
// (a pixel in it that is neither black nor white), then ends the program and waits until its
// window is gone, so that starts measured one after another never overlap. Exit status 1
// when no such frame showed within 60 s. Used for the wizard on Linux and, the same way, for
// the Windows programs under Wine (whose windows are X windows too).
//
// It watches the X server itself: map events on the root window, then the window's pixels,
// read once when it maps and again each time the server reports drawing in it (DAMAGE; where
// the server lacks it, every millisecond), so that watching takes no time from the server
// the timed program draws through. A window mapped but not yet drawn shows Xvfb's root
// through it, which is black, white or a weave of the two; every frame timed here has other
// colours (text edges, the accent blue).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

struct displayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// A window that goes away while it is being read raises BadWindow or BadMatch: ignore them,
// the next map event or the time-out decides.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

std::string title(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  for (Atom prop : {netName, Atom(XA_WM_NAME)}) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, prop, 0, 1024, False, prop == netName ? utf8 : AnyPropertyType,
                           &type, &format, &n, &after, &data) == Success &&
        data) {
      std::string s(reinterpret_cast<char*>(data), n);
      XFree(data);
      if (!s.empty()) return s;
    }
  }
  return "";
}

// True when the image holds a colour other than black and white.
bool anyColour(const XImage* img, const Screen* screen) {
  const unsigned long black = BlackPixelOfScreen(screen), white = WhitePixelOfScreen(screen);
  const bool words = img->bits_per_pixel == 32;  // Xvfb's 24-bit screen: read rows directly
  const uint32_t rgb = static_cast<uint32_t>(img->red_mask | img->green_mask | img->blue_mask);
  for (int y = 0; y < img->height; ++y) {
    const char* row = img->data + static_cast<size_t>(y) * img->bytes_per_line;
    for (int x = 0; x < img->width; ++x) {
      unsigned long px;
      if (words) {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        px = v & rgb;
      } else {
        px = XGetPixel(const_cast<XImage*>(img), x, y);
      }
      if (px != (black & rgb) && px != (white & rgb)) return true;
    }
  }
  return false;
}

// Reads a window's pixels, through shared memory when the server offers it. A plain
// XGetImage of a 760 x 700 window sends 2 MB through the socket: 20 to 35 ms on Xvfb, which
// made each check coarse, added that much to every figure and kept the X server busy while
// the timed program was drawing. Through shared memory a check takes about a millisecond.
class PixelReader {
 public:
  explicit PixelReader(Display* d) : d_(d) {
    int major = 0, minor = 0;
    Bool pixmaps = False;
    shm_ok_ = XShmQueryVersion(d, &major, &minor, &pixmaps);
  }
  ~PixelReader() { Release(); }
  PixelReader(const PixelReader&) = delete;
  PixelReader& operator=(const PixelReader&) = delete;

  // True when the window is viewable and shows a colour other than black and white.
  bool Drawn(Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d_, w, &a) || a.map_state != IsViewable) return false;
    if (shm_ok_ && Fit(a)) {
      return XShmGetImage(d_, w, img_, 0, 0, AllPlanes) && anyColour(img_, a.screen);
    }
    XImage* img = XGetImage(d_, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return false;
    const bool other = anyColour(img, a.screen);
    XDestroyImage(img);
    return other;
  }

 private:
  // A shared image of the window's size and depth; false when none can be made.
  bool Fit(const XWindowAttributes& a) {
    if (img_ && img_->width == a.width && img_->height == a.height && img_->depth == a.depth) {
      return true;
    }
    Release();
    img_ = XShmCreateImage(d_, a.visual, a.depth, ZPixmap, nullptr, &seg_, a.width, a.height);
    if (!img_) return shm_ok_ = false;
    seg_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img_->bytes_per_line) * img_->height,
                        IPC_CREAT | 0600);
    if (seg_.shmid < 0) {
      XDestroyImage(img_);
      img_ = nullptr;
      return shm_ok_ = false;
    }
    seg_.shmaddr = img_->data = static_cast<char*>(shmat(seg_.shmid, nullptr, 0));
    // Marked for removal at once: it goes when both sides have let go, however this ends.
    shmctl(seg_.shmid, IPC_RMID, nullptr);
    seg_.readOnly = False;
    if (seg_.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(d_, &seg_)) {
      if (seg_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(seg_.shmaddr);
      img_->data = nullptr;
      XDestroyImage(img_);
      img_ = nullptr;
      return shm_ok_ = false;
    }
    XSync(d_, False);
    attached_ = true;
    return true;
  }

  void Release() {
    if (!img_) return;
    if (attached_) XShmDetach(d_, &seg_);
    XSync(d_, False);
    shmdt(seg_.shmaddr);
    img_->data = nullptr;
    XDestroyImage(img_);
    img_ = nullptr;
    attached_ = false;
  }

  Display* d_;
  bool shm_ok_ = false;
  bool attached_ = false;
  XImage* img_ = nullptr;
  XShmSegmentInfo seg_{};
};

bool exists(Display* d, Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(d, w, &a) && a.map_state != IsUnmapped;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qx-first-frame TITLE PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string want = argv[1];
  std::unique_ptr<Display, displayCloser> dp(XOpenDisplay(nullptr));
  if (!dp) {
    std::fprintf(stderr, "qx-first-frame: cannot open the display\n");
    return 2;
  }
  Display* d = dp.get();
  XSetErrorHandler(ignoreErrors);
  PixelReader pixels(d);
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  const auto t0 = clock_type::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::fprintf(stderr, "qx-first-frame: cannot start %s\n", argv[2]);
    return 2;
  }

  int damageEvent = 0, damageError = 0;
  const bool damage = XDamageQueryExtension(d, &damageEvent, &damageError);
  const auto deadline = t0 + std::chrono::seconds(60);
  Window found = None;
  std::vector<std::pair<Window, Damage>> watched;
  // Reports drawing in w and in each window inside it (Wine draws into child windows, and a
  // window's damage does not cover its children), and the mapping of new ones; a window is
  // watched once, however often it is mapped.
  auto watch = [&](auto& self, Window w) -> void {
    if (!damage || std::any_of(watched.begin(), watched.end(),
                               [w](const auto& wd) { return wd.first == w; })) {
      return;
    }
    watched.emplace_back(w, XDamageCreate(d, w, XDamageReportNonEmpty));
    XSelectInput(d, w, SubstructureNotifyMask);
    Window root_return = None, parent = None;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, w, &root_return, &parent, &children, &n)) {
      for (unsigned int i = 0; i < n; ++i) self(self, children[i]);
      if (children) XFree(children);
    }
  };
  bool check = false;
  double ms = -1;
  while (clock_type::now() < deadline && ms < 0) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && found == None) {
        // Wine maps helper windows too: only the titled one counts.
        if (title(d, e.xmap.window) == want) {
          found = e.xmap.window;
          watch(watch, found);
          check = true;  // what was drawn before the watch began
        }
      } else if (e.type == MapNotify && e.xmap.event != root) {
        watch(watch, e.xmap.window);  // a new window inside the one timed
        check = true;
      } else if (damage && e.type == damageEvent + XDamageNotify) {
        const auto& n = reinterpret_cast<const XDamageNotifyEvent&>(e);
        XDamageSubtract(d, n.damage, None, None);
        check = true;
      }
    }
    if (found != None && (check || !damage)) {
      check = false;
      if (pixels.Drawn(found)) {
        ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
        break;
      }
    }
    if (found != None && !damage) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // Wait for the next event (a map, a report of drawing) without spinning. The pixel
    // check's replies may have brought events along, which Xlib has queued already.
    if (XEventsQueued(d, QueuedAfterFlush) > 0) continue;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(d), &fds);
    timeval tv{0, 20000};
    select(ConnectionNumber(d) + 1, &fds, nullptr, nullptr, &tv);
  }
  for (const auto& wd : watched) XDamageDestroy(d, wd.second);

  kill(pid, SIGTERM);
  const auto gone = clock_type::now() + std::chrono::seconds(10);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (clock_type::now() > gone) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Under Wine the window belongs to a process of Wine's, not to the one started here.
  while (found != None && exists(d, found) && clock_type::now() < gone) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ms < 0) {
    std::fprintf(stderr, "qx-first-frame: no drawn window titled \"%s\" within 60 s\n",
                 want.c_str());
    return 1;
  }
  std::printf("%.1f\n", ms);
  return 0;
}
