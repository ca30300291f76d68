// Gallery states of the selection screen and the licence dialog.
#include <string>

#include "tools/gallery/gallery.h"

namespace quorvex::gallery {
namespace {

using ui::Host;

// Ticks or unticks the row of id (rows are fresh, no other thread sees them yet).
void tick(Host& h, const std::string& id, bool on) {
  // Matches by ID and not by position; an ID that has no row changes nothing. Call it after Ready,
  // which supplies the rows.
  for (auto& r : h.rows)
    if (r->opt.ID == id) r->check.value = on;
}

const bool registered = Register({
    {"select", "all-found",
     [](Host& h) {
       h.Ready(Options({"cursor", "codex", "claude", "vscode"}));
     }},
    {"select", "some-missing",
     [](Host& h) {
       // Still four rows: the list only says which are found, so codex and vscode appear as
       // missing.
       h.Ready(Options({"cursor", "claude"}));
     }},
    {"select", "none-found", [](Host& h) { h.Ready(Options({})); }},
    {"select", "ready-to-install",
     [](Host& h) {
       h.Ready(Options({"cursor", "claude"}));
       // Five focus states reuse this setup by name, so a change here alters their pictures too.
       h.terms.value = true;
     }},
    {"select", "unticked",
     [](Host& h) {
       h.Ready(Options({"cursor", "codex", "claude"}));
       // Of the three found applications only codex keeps its tick; vscode was not found to begin
       // with.
       tick(h, "cursor", false);
       tick(h, "claude", false);
       h.terms.value = true;
     }},
    {"select", "warning",
     [](Host& h) {
       h.Ready(Options({"cursor", "claude"}));
       // Both texts are set, so the picture shows that the warning takes the place of the hint.
       h.SetHint("This hint is hidden while a warning is shown");
       h.Warn("Accept the License Agreement to continue");
     }},
    {"select", "long-warning",
     [](Host& h) {
       h.Ready(Options({"cursor", "vscode"}));
       h.Warn(
           "open https://code.visualstudio.com/download: xdg-open: exit status 3: no method "
           "available for opening the address, and no browser was found on the search path "
           "either, so the vendor's page could not be shown; install a browser or open the "
           "address by hand");
     }},
    {"select", "hint",
     [](Host& h) {
       h.Ready(Options({"cursor", "codex", "claude", "vscode"}));
       h.SetHint("Close the apps you select before installing; they are asked to quit.");
     }},
    {"select", "no-rows", [](Host& h) { h.Ready({}); }},
    {"select", "long-name",
     [](Host& h) {
       auto opts = Options({"cursor", "claude"});
       // Index 0 is cursor, which is found, and 3 is vscode, which is not, so both kinds of row
       // get a long name. The options are still local here, so no lock is needed.
       opts[0].Name =
           "Cursor Insiders Preview Channel Nightly Edition for Early Adopters, with a name far "
           "too long for its row";
       opts[3].Name = "Visual Studio Code Insiders with GitHub Copilot Chat, Preview Edition";
       h.Ready(opts);
     }},
    {"select", "none-found-long-warning",
     [](Host& h) {
       h.Ready(Options({}));
       h.Warn(
           "open https://code.visualstudio.com/download: xdg-open: exit status 3: no method "
           "available for opening the address, and no browser was found on the search path");
     }},
    // Scrolled to the end of the list.
    {"select", "none-found-scrolled",
     [](Host& h) {
       h.Ready(Options({}));
       // The "none-found-scrolled" focus state borrows this position too, to reach the download
       // button of the last row.
       h.selectList.position.first = 3;
     }},
    {"license", "open",
     [](Host& h) {
       h.Ready(Options({"cursor", "claude"}));
       h.openLicense();
     }},
    // The window's minimum size gives the panel its smallest height.
    {"license", "min-height",
     [](Host& h) {
       // The same setup as "open"; only the window size after the lambda differs.
       h.Ready(Options({"cursor", "claude"}));
       h.openLicense();
     },
     640, 600},
    {"license", "scrolled",
     [](Host& h) {
       h.Ready(Options({"cursor", "claude"}));
       h.terms.value = true;
       // Set before the dialog opens, so the picture depends on openLicense leaving the position
       // alone.
       h.licenseList.position.first = 12;
       h.openLicense();
     }},
});

}  // namespace
}  // namespace quorvex::gallery
