// Gallery states with every supported app found: the longest selection list, progress
// screen and completion screen there can be, at the window's first size and its smallest.
#include <string>
#include <vector>

#include "tools/gallery/gallery.h"

namespace quorvex::gallery {
namespace {

using ui::Host;

const std::vector<std::string> kFour = {"cursor", "codex", "claude", "vscode"};

std::vector<std::string> allIDs() {
  std::vector<std::string> ids;
  for (const ui::Option& o : ManyOptions(kFour)) ids.push_back(o.ID);
  return ids;
}

void installing(Host& h) {
  h.Ready(ManyOptions(kFour));
  const std::vector<std::string> ids = allIDs();
  h.StartInstall(ids);
  h.SetProgress(48, "Writing Zed MCP config\u2026");
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i < 8) h.SetAgentJob(ids[i], i == 3 ? ui::jobFailed : ui::jobDone);
  }
  h.SetAgentJob(ids[8], ui::jobRunning);
}

// Every app configured; the four's and the desktop apps' Open offered.
void done(Host& h) {
  h.Ready(ManyOptions(kFour));
  const std::vector<std::string> ids = allIDs();
  h.StartInstall(ids);
  for (const std::string& id : ids) h.SetAgentJob(id, ui::jobDone);
  h.SetProgress(100, "Finishing\u2026");
  std::vector<std::string> openable;
  for (const ui::Option& o : ManyOptions(kFour)) {
    if (o.CanOpen) openable.push_back(o.ID);
  }
  h.Done(openable);
  h.SetServerCheck(true, "Quorvex MCP 1.4.2 answered with 12 tools");
}

const bool registered = Register({
    {"select", "many-apps",
     [](Host& h) {
       h.Ready(ManyOptions({"cursor", "claude"}));
     }},
    {"select", "many-apps-min",
     [](Host& h) {
       h.Ready(ManyOptions({"cursor", "claude"}));
     },
     640, 600},
    {"select", "many-apps-scrolled",
     [](Host& h) {
       h.Ready(ManyOptions({"cursor", "claude"}));
       h.selectList.position.first = 40;
     },
     640, 600},
    {"install", "many-apps", installing},
    {"install", "many-apps-min", installing, 640, 600},
    {"install", "many-apps-scrolled",
     [](Host& h) {
       installing(h);
       h.installList.position.first = 40;
     },
     640, 600},
    {"done", "many-apps", done},
    {"done", "many-apps-min", done, 640, 600},
    // Tall enough to show every card at once.
    {"done", "many-apps-tall", done, 760, 1200},
    {"done", "many-apps-scrolled",
     [](Host& h) {
       done(h);
       h.doneList.position.first = 40;
     },
     640, 600},
    {"done", "prompt-copied",
     [](Host& h) {
       done(h);
       for (const auto& r : h.rows) {
         if (r->opt.ID == "gemini") h.copied = r->opt.Prompt;
       }
     }},
});

}  // namespace
}  // namespace quorvex::gallery
