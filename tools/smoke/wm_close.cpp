// qx-wm-close WINDOW: asks an X11 window to close the way a window manager's close button
// does (WM_DELETE_WINDOW), so the program sees a plain close rather than a destroyed window.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct displayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qx-wm-close WINDOW\n");
    return 2;
  }
  std::unique_ptr<Display, displayCloser> d(XOpenDisplay(nullptr));
  if (!d) {
    std::fprintf(stderr, "qx-wm-close: cannot open the display\n");
    return 1;
  }
  const Window w = std::strtoul(argv[1], nullptr, 0);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d.get(), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d.get(), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  if (XSendEvent(d.get(), w, False, NoEventMask, &e) == 0) {
    std::fprintf(stderr, "qx-wm-close: sending to window %s failed\n", argv[1]);
    return 1;
  }
  XSync(d.get(), False);
  return 0;
}
