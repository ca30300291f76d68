// Gallery states of the scanning and error screens.
#include "tools/gallery/gallery.h"

namespace quorvex::gallery {
namespace {

using ui::Host;

// The lambdas are only stored here; each runs later, from main, on a Host of its own. The first
// entry changes nothing, so it shows a Host exactly as constructed.
const bool registered = Register({
    {"busy", "scanning", [](Host&) {}},
    {"busy", "long-status",
     [](Host& h) {
       // One line without a newline, so any line break in the picture comes from wrapping. The
       // phase is left as constructed.
       h.status =
           "Scanning installed apps\u2026 looking in the usual install folders, the search "
           "path and the registered URL handlers of every supported application, which can "
           "take a moment on a machine with many programs installed and a slow disk";
     }},
    {"err", "short",
     [](Host& h) {
       h.phase = ui::phaseError;
       h.err = "nothing to install";
     }},
    {"err", "after-jobs",
     [](Host& h) {
       h.phase = ui::phaseError;
       // Each job is given as ID, display name and outcome. They are filled in directly, without
       // going through Ready and StartInstall.
       h.jobs = {{"cursor", "Cursor", ui::jobFailed}, {"vscode", "VS Code", ui::jobFailed}};
       h.err =
           "write /home/user/.cursor/mcp.json: open /home/user/.cursor/mcp.json: permission "
           "denied";
     }},
    {"err", "long",
     [](Host& h) {
       h.phase = ui::phaseError;
       h.jobs = {{"claude", "Claude", ui::jobFailed}};
       std::string text = "claude plugin install: exit status 1:";
       // Each pass puts its newline in front, so the text has 1 + 12 = 13 lines and no empty one
       // at the end.
       for (int i = 1; i <= 12; ++i)
         text += "\nnpm ERR! line " + std::to_string(i) + " of a long installer log";
       h.err = text;
     }},
    {"err", "eight-lines",
     [](Host& h) {
       h.phase = ui::phaseError;
       h.jobs = {{"claude", "Claude", ui::jobFailed}};
       std::string text = "claude plugin install: exit status 1:";
       // The heading plus seven passes gives exactly the eight lines of the state's name; keep the
       // two in step when changing the bound.
       for (int i = 1; i <= 7; ++i)
         text += "\nnpm ERR! line " + std::to_string(i) + " of a long installer log";
       h.err = text;
     }},
    {"err", "invalid-utf8",
     [](Host& h) {
       h.phase = ui::phaseError;
       // Not valid UTF-8 on purpose: \xE4 would open a three-byte sequence but is followed by a
       // plain 'n', and the bytes \xFF and \xFE never occur in UTF-8. The 'n' also ends the first
       // escape, as it is no hex digit.
       h.err = "winget install: exit status 2: Paket \xE4nderung fehlgeschlagen \xFF\xFE";
     }},
    // Every app failed and the server check did not pass either: both are shown and copied.
    {"err", "server-failed",
     [](Host& h) {
       h.jobs = {{"cursor", "Cursor", ui::jobFailed}, {"vscode", "VS Code", ui::jobFailed}};
       // The line for the screen and the text for copying are the same here, while serverFailed in
       // the journey states gives a longer text for copying.
       h.SetServerCheck(false,
                        "The MCP server did not start: the server did not answer initialize "
                        "within 60 s",
                        "The MCP server did not start: the server did not answer initialize "
                        "within 60 s");
       h.phase = ui::phaseError;
       h.err =
           "write /home/user/.cursor/mcp.json: open /home/user/.cursor/mcp.json: permission "
           "denied";
     }},
    {"err", "log",
     [](Host& h) {
       h.logFile = "/home/zoe/.local/state/quorvex-setup/quorvex-setup-20260828-101500.log";
       h.jobs = {{"vscode", "VS Code", ui::jobFailed}};
       h.phase = ui::phaseError;
       h.err =
           "/home/zoe/.config/Code/User/mcp.json: syntax error: invalid character ',' "
           "looking for the beginning of a value at line 3, column 12";
     }},
    {"err", "empty", [](Host& h) { h.phase = ui::phaseError; }},
    {"err", "fallback-font",
     [](Host& h) {
       h.phase = ui::phaseError;
       h.err =
           "open C:\\Users\\\u7530\u4e2d\\.cursor\\mcp.json: \u30a2\u30af\u30bb\u30b9\u304c"
           "\u62d2\u5426\u3055\u308c\u307e\u3057\u305f";
     }},
});

}  // namespace
}  // namespace quorvex::gallery
