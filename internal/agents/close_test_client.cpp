// A tiny X11 client for the close test: maps one window, keeps a second one unmapped, marks
// both with its _NET_WM_PID, and exits when the mapped one is asked to close. Every close
// request it gets is appended to LOG ("visible", "hidden", or "passing" for a window of
// MODE churn); READY is created once the mapped window is viewable.
//
// MODE (optional) makes windows vanish under the asker:
//   stale  the root's client list names, first, a window that no longer exists, then the
//          two windows (removed again on exit);
//   churn  until asked, windows of this process keep appearing mapped and being destroyed.
//
// usage: close_test_client READY LOG [stale|churn]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const bool stale = argc == 4 && std::strcmp(argv[3], "stale") == 0;
  const bool churn = argc == 4 && std::strcmp(argv[3], "churn") == 0;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return 3;
  Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
  Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
  Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
  Atom clientList = XInternAtom(d, "_NET_CLIENT_LIST", False);
  Window root = DefaultRootWindow(d);
  auto make = [&] {
    Window w = XCreateSimpleWindow(d, root, 0, 0, 120, 80, 0, 0, 0);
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
  if (stale) {
    Window dead = make();
    XDestroyWindow(d, dead);
    Window list[] = {dead, hidden, shown};
    XChangeProperty(d, root, clientList, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(list), 3);
  }
  XSync(d, False);
  std::ofstream(argv[1]) << "ready\n";

  std::ofstream log(argv[2], std::ios::app);
  auto isClose = [&](const XEvent& e) {
    return e.type == ClientMessage && e.xclient.message_type == protocols &&
           static_cast<Atom>(e.xclient.data.l[0]) == del;
  };
  auto name = [&](Window w) { return w == shown ? "visible" : w == hidden ? "hidden" : "passing"; };
  for (;;) {
    if (churn && XPending(d) == 0) {
      Window passing = make();
      XMapWindow(d, passing);
      XDestroyWindow(d, passing);
      XFlush(d);
      usleep(200);
      continue;
    }
    XNextEvent(d, &ev);
    if (!isClose(ev)) continue;
    log << name(ev.xclient.window) << std::endl;
    if (ev.xclient.window != shown) continue;
    // Requests sent together with this one are queued by now: record them too.
    XSync(d, False);
    while (XPending(d) > 0) {
      XNextEvent(d, &ev);
      if (isClose(ev)) log << name(ev.xclient.window) << std::endl;
    }
    break;
  }
  if (stale) XDeleteProperty(d, root, clientList);
  XCloseDisplay(d);
  return 0;
}
