// Gallery states of the apps' states on the selection screen and of the removal dialog.
#include <string>

#include "tools/gallery/gallery.h"

namespace quorvex::gallery {
namespace {

using ui::Host;

void links(Host& h) {
  h.Ready(Options({"cursor", "codex", "claude", "vscode"}));
  h.SetLink("cursor", ui::linkConnected);
  h.SetLink("codex", ui::linkRepair);
  h.SetLink("vscode", ui::linkNone);
}

void outcomes(Host& h) {
  links(h);
  h.openRemove();
  h.SetRemoved("cursor", true, "");
  h.SetRemoved("codex", false,
               "codex plugin marketplace remove quorvex: exit status 1: marketplace `quorvex` "
               "is not configured or installed");
}

const bool registered = Register({
    {"select", "states", links},
    // With "Check again" beside "Remove Quorvex" at the smallest window.
    {"select", "states-min",
     [](Host& h) {
       h.Ready(Options({"cursor", "codex", "vscode"}));
       h.SetLink("cursor", ui::linkConnected);
       h.SetLink("vscode", ui::linkRepair);
     },
     640, 600},
    {"remove", "open",
     [](Host& h) {
       links(h);
       h.openRemove();
     }},
    {"remove", "outcomes", outcomes},
    {"remove", "min-size", outcomes, 640, 600},
    {"remove", "many",
     [](Host& h) {
       h.Ready(ManyOptions({"cursor", "codex", "claude", "vscode"}));
       for (const auto& r : h.rows) h.SetLink(r->opt.ID, ui::linkConnected);
       h.openRemove();
     },
     640, 600},
});

}  // namespace
}  // namespace quorvex::gallery
