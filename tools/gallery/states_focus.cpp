// States with the keyboard focus on a control: each control's focus ring, drawn over a state
// registered elsewhere (screen and state named by the first two fields of each entry).
#include <string>
#include <vector>

#include "tools/gallery/gallery.h"

namespace quorvex::gallery {
namespace {

// base names the state whose setup is reused, slug ends the new state's name, and control is the
// accessible name that main searches the tree for.
struct focused {
  const char *screen, *base, *slug, *control;
};

std::vector<State> focusStates() {
  const focused list[] = {
      {"select", "ready-to-install", "row", "Cursor"},
      {"select", "ready-to-install", "terms", "I accept the terms of the License Agreement"},
      {"select", "ready-to-install", "link", "License Agreement"},
      {"select", "ready-to-install", "cancel", "Cancel"},
      {"select", "ready-to-install", "install", "Install MCP"},
      {"select", "some-missing", "check-again", "Check again"},
      {"select", "some-missing", "download", "Download VS Code"},
      {"select", "none-found-scrolled", "download", "Download VS Code"},
      {"license", "open", "cross", "Close"},
      {"done", "server-failed", "copy", "Copy details"},
      {"done", "server-failed-copied", "copied", "Copied"},
      {"done", "four", "open", "Open Cursor"},
      {"done", "four", "finish", "Finish"},
      {"err", "server-failed", "copy", "Copy details"},
      {"err", "short", "close", "Close"},
      {"node", "failed", "retry", "Retry"},
      {"node", "failed", "site", "Install Node.js"},
  };
  std::vector<State> out;
  for (const focused& f : list) {
    // Owned copies, because the lambda outlives list. The state's name is built from the base:
    // "short" with slug "close" becomes "short-focus-close".
    const std::string screen = f.screen, base = f.base;
    State s;
    s.screen = screen;
    s.state = base + "-focus-" + f.slug;
    s.setup = [screen, base](ui::Host& h) {
      // Looked up when the setup runs, not while registering: the order in which files initialise
      // their statics is unspecified, so the base may not be in the table yet. An unknown base
      // leaves the Host fresh. Only the setup is borrowed; a window size set on the base is not.
      if (auto setup = SetupOf(screen, base)) setup(h);
    };
    s.focus = f.control;
    out.push_back(std::move(s));
  }
  return out;
}

const bool registered = Register(focusStates());

}  // namespace
}  // namespace quorvex::gallery
