// qx-first-frame TITLE PROGRAM [ARGS...]: starts PROGRAM and prints the milliseconds from
// just before its start until a window titled TITLE is on screen with its first frame drawn
// (a pixel in it that is neither black nor white), then ends the program and waits until its
// window is gone, so that starts measured one after another never overlap. Exit status 1
// when no such frame showed within 60 s. Used for the wizard on Linux and, the same way, for
// the Windows programs under Wine (whose windows are X windows too).
//
// It watches the X server itself: map events on the root window, then the window's pixels,
// read every millisecond until they are drawn. A window mapped but not yet drawn shows
// Xvfb's root through it, which is black, white or a weave of the two; every frame timed
// here has other colours (text edges, the accent blue).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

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

// True when the window shows a colour other than black and white.
bool drawn(Display* d, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return false;
  XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return false;
  const unsigned long black = BlackPixelOfScreen(a.screen), white = WhitePixelOfScreen(a.screen);
  bool other = false;
  const bool words = img->bits_per_pixel == 32;  // Xvfb's 24-bit screen: read rows directly
  const uint32_t rgb = static_cast<uint32_t>(img->red_mask | img->green_mask | img->blue_mask);
  for (int y = 0; y < img->height && !other; ++y) {
    const char* row = img->data + static_cast<size_t>(y) * img->bytes_per_line;
    for (int x = 0; x < img->width; ++x) {
      unsigned long px;
      if (words) {
        uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        px = v & rgb;
      } else {
        px = XGetPixel(img, x, y);
      }
      if (px != (black & rgb) && px != (white & rgb)) {
        other = true;
        break;
      }
    }
  }
  XDestroyImage(img);
  return other;
}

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
  const Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);

  const auto t0 = clock_type::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::fprintf(stderr, "qx-first-frame: cannot start %s\n", argv[2]);
    return 2;
  }

  const auto deadline = t0 + std::chrono::seconds(60);
  Window found = None;
  double ms = -1;
  while (clock_type::now() < deadline && ms < 0) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && found == None) {
        // Wine maps helper windows too: only the titled one counts.
        if (title(d, e.xmap.window) == want) found = e.xmap.window;
      }
    }
    if (found != None && drawn(d, found)) {
      ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
      break;
    }
    if (found == None) {
      // Wait for the next event without spinning; a frame check needs no event.
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(ConnectionNumber(d), &fds);
      timeval tv{0, 20000};
      select(ConnectionNumber(d) + 1, &fds, nullptr, nullptr, &tv);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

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
