// A tiny X11 client for the close test: maps one window, keeps a second one unmapped, marks
// both with its _NET_WM_PID, and exits when the mapped one is asked to close. Every close
// request it gets is appended to LOG ("visible" or "hidden"); READY is created once the
// mapped window is viewable.
//
// usage: close_test_client READY LOG
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <fstream>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 3;
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  auto make = [&] {
    Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 120, 80, 0, 0, 0);
    long pid = getpid();
    XChangeProperty(d, w, pidAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    XSetWMProtocols(d, w, &del, 1);
    XSelectInput(d, w, StructureNotifyMask);
    return w;
  };
  Window hidden = make();
  Window shown = make();
  XMapWindow(d, shown);
  XEvent ev;
  do {
    XNextEvent(d, &ev);
  } while (ev.type != MapNotify || ev.xmap.window != shown);
  std::ofstream(argv[1]) << "ready\n";

  std::ofstream log(argv[2], std::ios::app);
  auto isClose = [&](const XEvent& e) {
    return e.type == ClientMessage && e.xclient.message_type == protocols &&
           static_cast<Atom>(e.xclient.data.l[0]) == del;
  };
  for (;;) {
    XNextEvent(d, &ev);
    if (!isClose(ev)) continue;
    log << (ev.xclient.window == shown ? "visible" : "hidden") << std::endl;
    if (ev.xclient.window != shown) continue;
    // Requests sent together with this one are queued by now: record them too.
    XSync(d, False);
    while (XPending(d) > 0) {
      XNextEvent(d, &ev);
      if (isClose(ev)) log << (ev.xclient.window == hidden ? "hidden" : "visible") << std::endl;
    }
    break;
  }
  XCloseDisplay(d);
  return 0;
}
