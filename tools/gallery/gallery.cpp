/*
 * Keeps one process-wide list of screen states, which registrations append to during static
 * initialisation and which is later read back as a sorted copy or searched for one state's setup.
 * It also builds the application rows that setups hand to a Host. Nothing here takes a lock, so
 * registering and reading belong on one thread.
 */
#include "tools/gallery/gallery.h"

#include <algorithm>
#include <mutex>

namespace quorvex::gallery {
namespace {

// Function-local so registrations from other files' static initialisers find it built.
std::vector<State>& table() {
  static std::vector<State> t;
  return t;
}

}  // namespace

bool Register(std::vector<State> states) {
  for (auto& s : states) table().push_back(std::move(s));
  return true;
}

std::vector<State> States() {
  std::vector<State> out = table();
  // Sorts the copy; the table itself stays in registration order, which SetupOf searches, so the
  // first of two equal entries wins there.
  std::stable_sort(out.begin(), out.end(), [](const State& a, const State& b) {
    return a.screen != b.screen ? a.screen < b.screen : a.state < b.state;
  });
  return out;
}

std::function<void(ui::Host&)> SetupOf(const std::string& screen, const std::string& state) {
  for (const State& s : table()) {
    if (s.screen == screen && s.state == state) return s.setup;
  }
  return nullptr;
}

// Rows come out in the order of apps, whatever the order of found; callers rely on this when they
// index row 0 (cursor) or 3 (vscode).
std::vector<ui::Option> Options(const std::vector<std::string>& found) {
  struct app {
    const char *id, *name, *url;
  };
  const app apps[] = {
      {"cursor", "Cursor", "https://cursor.com/download"},
      {"codex", "ChatGPT", "https://chatgpt.com/download"},
      {"claude", "Claude", "https://claude.ai/download"},
      {"vscode", "VS Code", "https://code.visualstudio.com/download"},
  };
  std::vector<ui::Option> out;
  for (const app& a : apps) {
    ui::Option o;
    o.ID = a.id;
    o.Name = a.name;
    o.DownloadURL = a.url;
    o.Found = std::find(found.begin(), found.end(), a.id) != found.end();
    o.CanOpen = true;
    out.push_back(std::move(o));
  }
  return out;
}

}  // namespace quorvex::gallery
