#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "internal/agents/agents.h"
#include "internal/agents/close.h"
#include "internal/agents/close_internal.h"
#include "internal/agents/paths.h"
#include "internal/base/env.h"

namespace quorvex::agents {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
struct XFreer {
  void operator()(void* p) const {
    if (p != nullptr) XFree(p);
  }
};
template <typename T>
using XPtr = std::unique_ptr<T, XFreer>;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

// Other clients' windows may vanish while we look at them. Their BadWindow errors are
// expected, and Xlib's default handler would end the whole process over one.
class IgnoreXErrors {
 public:
  explicit IgnoreXErrors(Display* d) : d_(d), prev_(XSetErrorHandler(ignoreXError)) {}
  ~IgnoreXErrors() {
    XSync(d_, False);  // errors of our requests arrive here, not with the old handler
    XSetErrorHandler(prev_);
  }
  IgnoreXErrors(const IgnoreXErrors&) = delete;
  IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

 private:
  Display* d_;
  XErrorHandler prev_;
};

// One connection to the X server for the length of a closeGUI call.
class Windows {
 public:
  Windows() {
    std::string name = env::Get("DISPLAY");
    if (name.empty()) return;
    dpy_.reset(XOpenDisplay(name.c_str()));
    if (!dpy_) return;
    errors_ = std::make_unique<IgnoreXErrors>(dpy_.get());
    pidAtom_ = XInternAtom(dpy_.get(), "_NET_WM_PID", False);
    protocols_ = XInternAtom(dpy_.get(), "WM_PROTOCOLS", False);
    deleteWindow_ = XInternAtom(dpy_.get(), "WM_DELETE_WINDOW", False);
    clientList_ = XInternAtom(dpy_.get(), "_NET_CLIENT_LIST", False);
  }

  // Asks every viewable top-level window of the process to close.
  void closeWindowsOf(int pid) {
    if (!dpy_) return;
    for (Window w : topLevels()) enumClose(w, pid);
  }

 private:
  // The window manager's client list when one runs (its frames hide the clients from the
  // root's children); otherwise the root's children.
  std::vector<Window> topLevels() {
    Display* d = dpy_.get();
    Window root = DefaultRootWindow(d);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(d, root, clientList_, 0, 1 << 16, False, XA_WINDOW, &type, &format, &n,
                           &after, &raw) == Success) {
      XPtr<unsigned char> data(raw);
      if (type == XA_WINDOW && format == 32 && n > 0) {
        auto* ids = reinterpret_cast<Window*>(data.get());
        return std::vector<Window>(ids, ids + n);
      }
    }
    Window rootOut = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, root, &rootOut, &parent, &children, &count) == 0) return {};
    XPtr<Window> owned(children);
    return std::vector<Window>(children, children + count);
  }

  long windowPid(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(dpy_.get(), w, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format, &n,
                           &after, &raw) != Success) {
      return 0;
    }
    XPtr<unsigned char> data(raw);
    if (type != XA_CARDINAL || format != 32 || n != 1) return 0;
    return *reinterpret_cast<long*>(data.get());  // format 32 items are longs in Xlib
  }

  void enumClose(Window w, int pid) {
    if (windowPid(w) != pid) return;
    XWindowAttributes attr;
    if (XGetWindowAttributes(dpy_.get(), w, &attr) == 0 || attr.map_state != IsViewable) return;
    postClose(w);
  }

  // What the title bar's close button sends; the result is not checked.
  void postClose(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = protocols_;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(deleteWindow_);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_.get(), w, False, NoEventMask, &ev);
  }

  std::unique_ptr<Display, DisplayCloser> dpy_;
  std::unique_ptr<IgnoreXErrors> errors_;  // declared after dpy_: released before it closes
  Atom pidAtom_ = None, protocols_ = None, deleteWindow_ = None, clientList_ = None;
};

std::string readComm(const std::string& pid) {
  std::ifstream f("/proc/" + pid + "/comm");
  std::string name;
  std::getline(f, name);
  return name;
}

}  // namespace

std::string imagePath(int pid) {
  char buf[PATH_MAX];
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  ssize_t n = readlink(link.c_str(), buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return "";
  return std::string(buf, static_cast<size_t>(n));
}

void closeGUI(const std::vector<Spec>& entries) {
  std::set<std::string> names;
  for (const Spec& s : entries) {
    if (!s.LinuxProc.empty()) names.insert(lower(s.LinuxProc));
  }
  if (names.empty()) return;
  std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
  if (!proc) return;
  std::unique_ptr<Windows> windows;  // connected at the first match only
  while (dirent* e = readdir(proc.get())) {
    std::string pid = e->d_name;
    if (pid.empty() ||
        !std::all_of(pid.begin(), pid.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
      continue;
    if (names.count(lower(readComm(pid))) == 0) continue;
    int id = std::atoi(pid.c_str());
    if (isCLIShim(imagePath(id))) continue;
    if (!windows) windows = std::make_unique<Windows>();
    windows->closeWindowsOf(id);
  }
  windows.reset();
  std::this_thread::sleep_for(kCloseWait);
}

}  // namespace quorvex::agents
