#include <dirent.h>
#include <limits.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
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
struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
// Replies and errors come from malloc.
struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// A connection of our own to the X server for the length of a closeGUI call. Other clients'
// windows may vanish while we look at them: every request that can fail is checked on its
// own and a failure skips that window. Nothing here touches process-wide state, so the
// window thread's own X connection (SDL's, through Xlib) is never disturbed.
class Windows {
 public:
  Windows() {
    std::string name = env::Get("DISPLAY");
    if (name.empty()) return;
    int screen = 0;
    conn_.reset(xcb_connect(name.c_str(), &screen));
    if (xcb_connection_has_error(conn_.get()) != 0) {
      conn_.reset();
      return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_.get()));
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem > 0) root_ = it.data->root;
    const char* names[] = {"_NET_WM_PID", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_CLIENT_LIST"};
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i) {
      cookies[i] =
          xcb_intern_atom(conn_.get(), 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    xcb_atom_t* atoms[] = {&pidAtom_, &protocols_, &deleteWindow_, &clientList_};
    for (int i = 0; i < 4; ++i) {
      Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(conn_.get(), cookies[i], nullptr));
      if (r) *atoms[i] = r->atom;
    }
    if (root_ == XCB_WINDOW_NONE || pidAtom_ == XCB_ATOM_NONE) conn_.reset();
  }

  // Asks every viewable top-level window of the process to close; how many were asked.
  int closeWindowsOf(int pid) {
    if (!conn_) return 0;
    std::vector<xcb_window_t> all = topLevels();
    // All questions first, then the answers: one round trip for the lot.
    std::vector<xcb_get_property_cookie_t> pids;
    std::vector<xcb_get_window_attributes_cookie_t> attrs;
    for (xcb_window_t w : all) {
      pids.push_back(xcb_get_property(conn_.get(), 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1));
      attrs.push_back(xcb_get_window_attributes(conn_.get(), w));
    }
    int asked = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      // Both answers are taken, so none is left waiting on the connection.
      bool ours = windowPid(pids[i]) == static_cast<uint32_t>(pid);
      bool shown = viewable(attrs[i]);
      if (ours && shown) {
        postClose(all[i]);
        ++asked;
      }
    }
    return asked;
  }

 private:
  // The window manager's client list when one runs (its frames hide the clients from the
  // root's children); otherwise the root's children.
  std::vector<xcb_window_t> topLevels() {
    xcb_connection_t* c = conn_.get();
    if (clientList_ != XCB_ATOM_NONE) {
      auto cookie = xcb_get_property(c, 0, root_, clientList_, XCB_ATOM_WINDOW, 0, 1 << 16);
      Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
      if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && r->value_len > 0) {
        auto* ids = static_cast<xcb_window_t*>(xcb_get_property_value(r.get()));
        return std::vector<xcb_window_t>(ids, ids + r->value_len);
      }
    }
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root_), nullptr));
    if (!tree) return {};
    xcb_window_t* kids = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(kids, kids + xcb_query_tree_children_length(tree.get()));
  }

  // The window's _NET_WM_PID; 0 when it has none or is gone.
  uint32_t windowPid(xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* raw = nullptr;
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(conn_.get(), cookie, &raw));
    Reply<xcb_generic_error_t> err(raw);
    if (!r || r->type != XCB_ATOM_CARDINAL || r->format != 32 || r->value_len != 1) return 0;
    return *static_cast<uint32_t*>(xcb_get_property_value(r.get()));
  }

  bool viewable(xcb_get_window_attributes_cookie_t cookie) {
    xcb_generic_error_t* raw = nullptr;
    Reply<xcb_get_window_attributes_reply_t> r(
        xcb_get_window_attributes_reply(conn_.get(), cookie, &raw));
    Reply<xcb_generic_error_t> err(raw);
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  // What the title bar's close button sends; the result is not checked, but its error (the
  // window gone meanwhile) is collected here rather than left for anyone else.
  void postClose(xcb_window_t w) {
    xcb_client_message_event_t ev = {};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = protocols_;
    ev.data.data32[0] = deleteWindow_;
    ev.data.data32[1] = XCB_CURRENT_TIME;
    auto cookie = xcb_send_event_checked(conn_.get(), 0, w, XCB_EVENT_MASK_NO_EVENT,
                                         reinterpret_cast<const char*>(&ev));
    Reply<xcb_generic_error_t> err(xcb_request_check(conn_.get(), cookie));
  }

  std::unique_ptr<xcb_connection_t, Disconnect> conn_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE, protocols_ = XCB_ATOM_NONE, deleteWindow_ = XCB_ATOM_NONE,
             clientList_ = XCB_ATOM_NONE;
};

// Whether the process has ended: no longer listed, or a zombie its parent has not reaped.
bool ended(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(f, stat)) return true;
  // The state follows the command name, which is in parentheses and may hold anything.
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' ||
         stat[close + 2] == 'X';
}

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

Closed closeGUI(const std::vector<Spec>& entries, CloseWait wait, std::chrono::milliseconds limit) {
  std::set<std::string> names;
  for (const Spec& s : entries) {
    if (!s.LinuxProc.empty()) names.insert(lower(s.LinuxProc));
  }
  if (names.empty()) return {};
  std::unique_ptr<DIR, DirCloser> proc(opendir("/proc"));
  if (!proc) return {};
  std::unique_ptr<Windows> windows;  // connected at the first match only
  std::vector<int> asked;            // the processes with a window asked to close
  int count = 0;
  while (dirent* e = readdir(proc.get())) {
    std::string pid = e->d_name;
    if (pid.empty() ||
        !std::all_of(pid.begin(), pid.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
      continue;
    if (names.count(lower(readComm(pid))) == 0) continue;
    int id = std::atoi(pid.c_str());
    if (isCLIShim(imagePath(id))) continue;
    if (!windows) windows = std::make_unique<Windows>();
    if (const int n = windows->closeWindowsOf(id); n > 0) {
      count += n;
      asked.push_back(id);
    }
  }
  windows.reset();
  return waitAfterAsking(count, wait, limit,
                         [&] { return std::all_of(asked.begin(), asked.end(), ended); });
}

}  // namespace quorvex::agents
