// Gallery states of the Node.js, progress and completion screens.
#include <mutex>
#include <string>
#include <vector>

#include "tools/gallery/gallery.h"

namespace quorvex::gallery {
namespace {

using ui::Host;

// The same IDs in the same order as the rows from Options, so h.rows[0] is the Cursor row below.
const std::vector<std::string> kAll = {"cursor", "codex", "claude", "vscode"};
const char kLongName[] =
    "Cursor Insiders Preview Channel Nightly Edition for Early Adopters, with a name far too "
    "long for its card";

// The host as the workflow leaves it after StartInstall with these IDs, every job in state.
void installing(Host& h, const std::vector<std::string>& ids) {
  // All four applications are reported as found whatever ids holds, so the rows exist for any
  // selection made from kAll.
  h.Ready(Options(kAll));
  h.StartInstall(ids);
}

// Marks every job in ids as done, including those that a state's hint reports as failed. A partial
// failure is therefore expressed by a shorter reopen list and a hint, not by the jobs.
void done(Host& h, const std::vector<std::string>& ids, const std::vector<std::string>& reopen) {
  installing(h, ids);
  for (const auto& id : ids) h.SetAgentJob(id, ui::jobDone);
  h.SetProgress(100, "Finishing\u2026");
  h.Done(reopen);
}

// The check's failure as the workflow reports it: the first line of the server's stderr on
// screen, all of it for copying.
void serverFailed(Host& h) {
  // The copied text starts with the line shown on screen and adds two more, three lines in all.
  h.SetServerCheck(false,
                   "The MCP server did not start: Error: Cannot find module 'quorvex-native'",
                   "The MCP server did not start: Error: Cannot find module 'quorvex-native'\n"
                   "Require stack:\n- /home/user/.npm/_npx/1f2e/node_modules/@quorvex/mcp-server/"
                   "dist/index.js");
}

const bool registered = Register({
    // Node.js check and its outcomes.
    {"node", "checking", [](Host& h) { h.NodeInstalling(12, "Checking Node.js\u2026"); }},
    {"node", "checking-no-status",
     [](Host& h) {
       h.NodeInstalling(12, "");
       std::lock_guard lock(h.mu);
       // Cleared explicitly, so that the state does not depend on what NodeInstalling makes of an
       // empty text. The lock is taken only after that call has returned.
       h.status.clear();
     }},
    {"node", "installing",
     [](Host& h) {
       h.NodeInstalling(35, "Installing Node.js 20+\u2026");
       // Two reports in a row, as in a real run; the frame is drawn after the setup, so it shows
       // what the second one leaves.
       h.NodeInstalling(65, "Found Node.js LTS [OpenJS.NodeJS.LTS] Version 20.18.0");
     }},
    {"node", "present", [](Host& h) { h.NodeReady(true); }},
    {"node", "installed", [](Host& h) { h.NodeReady(false); }},
    {"node", "failed", [](Host& h) { h.NodeFailed(); }},
    // Retry pressed on the failure screen: the check runs again.
    {"node", "retry",
     [](Host& h) {
       // The failure comes first, unlike in "checking", so that anything it left behind in the
       // Host would show in the picture.
       h.NodeFailed();
       h.NodeInstalling(50, "Checking Node.js\u2026");
     }},
    {"node", "failed-site-error",
     [](Host& h) {
       h.NodeFailed();
       h.SetHint(
           "open https://nodejs.org/en/download: exec: \"xdg-open\": executable file not found "
           "in $PATH");
     }},
    {"node", "failed-long-site-error",
     [](Host& h) {
       h.NodeFailed();
       std::string text = "open https://nodejs.org/en/download: exit status 4:";
       // Twelve repeats of a 44-character phrase add 528 characters and no newline, so the hint
       // has to be wrapped or cut.
       for (int i = 0; i < 12; ++i) text += " no method available for opening the address";
       h.SetHint(text);
     }},

    // With the run's log: "Copy details" names it, "Open log folder" opens its folder.
    {"node", "failed-log",
     [](Host& h) {
       h.logFile =
           "C:\\Users\\Zo\u00eb\\AppData\\Local\\Temp\\Quorvex Setup\\"
           "quorvex-setup-20260828-101500.log";
       // Passes the failure's text, a command line and a second line after the newline, where the
       // states above call NodeFailed without one.
       h.NodeFailed("winget install -e --id OpenJS.NodeJS.LTS: exit status 1\nNo package found");
     }},
    {"node", "failed-log-site-error",
     [](Host& h) {
       h.logFile = "/home/zoe/.local/state/quorvex-setup/quorvex-setup-20260828-101500.log";
       h.NodeFailed("winget install -e --id OpenJS.NodeJS.LTS: exit status 1\nNo package found");
       h.SetHint(
           "open https://nodejs.org/en/download: exec: \"xdg-open\": executable file not found "
           "in $PATH");
     }},

    // Installation progress.
    {"install", "starting",
     [](Host& h) {
       installing(h, {"cursor", "claude", "vscode"});
     }},
    {"install", "prefetch",
     [](Host& h) {
       installing(h, {"cursor", "claude", "vscode"});
       h.SetProgress(8, "Downloading MCP package\u2026");
     }},
    {"install", "running",
     [](Host& h) {
       // Four jobs in four conditions: done, failed, running, and vscode, which stays as
       // StartInstall left it.
       installing(h, {"cursor", "codex", "claude", "vscode"});
       h.SetAgentJob("cursor", ui::jobDone);
       h.SetAgentJob("codex", ui::jobFailed);
       h.SetAgentJob("claude", ui::jobRunning);
       h.SetProgress(55, "claude plugin marketplace add quorvex/quorvex-agent-kit");
     }},
    {"install", "finished",
     [](Host& h) {
       // All three jobs have an outcome and the progress is at 100, but Done is not called: this
       // is the moment just before completion.
       installing(h, {"cursor", "codex", "vscode"});
       h.SetAgentJob("cursor", ui::jobDone);
       h.SetAgentJob("codex", ui::jobFailed);
       h.SetAgentJob("vscode", ui::jobDone);
       h.SetProgress(100, "Finishing\u2026");
     }},
    {"install", "one-job",
     [](Host& h) {
       installing(h, {"claude"});
       h.SetAgentJob("claude", ui::jobRunning);
       h.SetProgress(15, "Writing configuration files\u2026");
     }},
    {"install", "all-failed",
     [](Host& h) {
       installing(h, kAll);
       // Each job has failed while the progress still stands at 95, so failed jobs are shown with
       // the run under way.
       for (const auto& id : kAll) h.SetAgentJob(id, ui::jobFailed);
       h.SetProgress(95, "Installing the Claude Code plug-in\u2026");
     }},
    {"install", "no-jobs",
     [](Host& h) {
       // An empty selection: progress and status are shown with no job beside them.
       installing(h, {});
       h.SetProgress(3, "Asking selected apps to quit\u2026");
     }},
    {"install", "long-texts",
     [](Host& h) {
       h.Ready(Options(kAll));
       {
         // Ready has to come first, as it supplies the row that is renamed. The inner block
         // releases h.mu before StartInstall is called, so the lock isn't held across that call.
         std::lock_guard lock(h.mu);
         h.rows[0]->opt.Name = kLongName;
       }
       h.StartInstall({"cursor", "vscode"});
       h.SetAgentJob("cursor", ui::jobRunning);
       h.SetProgress(15,
                     "npm warn deprecated inflight@1.0.6: This module is not supported, and leaks "
                     "memory. Do not use it. Check out lru-cache if you want a good and tested way "
                     "to coalesce async requests by a key value");
     }},

    // Completion.
    {"done", "one", [](Host& h) { done(h, {"cursor"}, {"cursor"}); }},
    {"done", "two",
     [](Host& h) {
       // The IDs are in the reverse of the row order, so the picture shows which of the two orders
       // the screen follows.
       done(h, {"vscode", "cursor"}, {"vscode", "cursor"});
     }},
    {"done", "three",
     [](Host& h) {
       done(h, {"cursor", "codex", "claude"}, {"cursor", "codex", "claude"});
     }},
    {"done", "four", [](Host& h) { done(h, kAll, kAll); }},
    {"done", "four-opened",
     [](Host& h) {
       done(h, kAll, kAll);
       // Done comes first, then each application is marked in turn, leaving none of the four
       // unopened.
       for (const auto& id : kAll) h.MarkOpened(id);
     }},
    {"done", "four-hint",
     [](Host& h) {
       done(h, kAll, kAll);
       h.MarkOpened("claude");
       h.SetHint("Opened Claude. Start a new chat so MCP tools load.");
     }},
    {"done", "one-partial-failure",
     [](Host& h) {
       // Four jobs but only vscode in the reopen list; the hint names the three that failed.
       done(h, {"cursor", "codex", "claude", "vscode"}, {"vscode"});
       h.SetHint(
           "Failed to install: Cursor, ChatGPT, Claude. write "
           "/home/user/.cursor/mcp.json: open /home/user/.cursor/mcp.json: permission denied");
     }},
    {"done", "long-name",
     [](Host& h) {
       // Spells out the steps instead of calling done(), because the name has to change between
       // Ready and StartInstall, which installing() calls back to back.
       h.Ready(Options(kAll));
       {
         std::lock_guard lock(h.mu);
         h.rows[0]->opt.Name = kLongName;
       }
       h.StartInstall({"cursor", "claude"});
       h.SetAgentJob("cursor", ui::jobDone);
       h.SetAgentJob("claude", ui::jobDone);
       h.Done({"cursor", "claude"});
       h.MarkOpened("cursor");
     }},
    {"done", "opened-claude",
     [](Host& h) {
       done(h, {"cursor", "claude"}, {"cursor", "claude"});
       h.MarkOpened("claude");
       h.SetHint("Opened Claude. Start a new chat so MCP tools load.");
     }},
    {"done", "partial-failure",
     [](Host& h) {
       // Two jobs with only cursor to reopen; codex appears through the hint, under its display
       // name ChatGPT.
       done(h, {"cursor", "codex"}, {"cursor"});
       h.SetHint(
           "Failed to install: ChatGPT. codex plugin marketplace add "
           "quorvex/quorvex-agent-kit: exit status 1");
     }},
    {"done", "no-cards", [](Host& h) { done(h, {"cursor"}, {}); }},
    // The server check after the prefetch: it answered, it did not start, and the moment
    // after "Copy details" put the whole failure on the clipboard.
    {"done", "server-answered",
     [](Host& h) {
       done(h, {"cursor", "claude", "vscode"}, {"cursor", "claude", "vscode"});
       h.SetServerCheck(true, "Quorvex MCP 1.4.2 answered with 12 tools");
     }},
    {"done", "server-failed",
     [](Host& h) {
       done(h, {"cursor", "claude", "vscode"}, {"cursor", "claude", "vscode"});
       serverFailed(h);
     }},
    {"done", "server-failed-copied",
     [](Host& h) {
       done(h, {"cursor", "claude", "vscode"}, {"cursor", "claude", "vscode"});
       serverFailed(h);
       std::lock_guard lock(h.mu);
       // Has to follow serverFailed, because details() is read at this point and must already
       // include the failure. It is called with h.mu held. The focus states look for a control
       // named "Copied" in this state.
       h.copied = h.details();
     }},
    // The longest line the workflow makes (its error cut at 160 characters), under a hint,
    // with four cards.
    {"done", "server-failed-long",
     [](Host& h) {
       done(h, kAll, kAll);
       h.MarkOpened("claude");
       h.SetHint("Opened Claude. Start a new chat so MCP tools load.");
       std::string why =
           "the server wrote a line that is not JSON: Quorvex MCP server 1.4.2 starting with "
           "wallet backend at "
           "https://wallet.example.invalid/api/v2/session?mode=local&region=eu-west";
       // The text above is 170 characters, all ASCII, so this drops the last ten and it ends in
       // "&regi". Keep it longer than 160 when editing: resize would fill a shorter one up with
       // null characters.
       why.resize(160);
       // The screen line ends in an ellipsis where it was cut, while the copied text goes on with
       // "and more", so the two can be told apart.
       h.SetServerCheck(false, "The MCP server did not start: " + why + "\u2026",
                        "The MCP server did not start: " + why + " and more");
     }},
    // The smallest window, scrolled to the end: the check's line comes into view above the
    // buttons.
    {"done", "server-failed-scrolled",
     [](Host& h) {
       done(h, kAll, kAll);
       serverFailed(h);
       // Sets the list's position directly, as no input is played into the window. The two numbers
       // after the lambda are this state's own widthDp and heightDp, which main uses in place of
       // the run's size.
       h.doneList.position.first = 4;
     },
     640, 600},
    {"done", "long-hint",
     [](Host& h) {
       done(h, {"claude", "vscode"}, {"claude", "vscode"});
       std::string text = "open claude://claude.ai/new?q=...: exit status 3:";
       // Twenty repeats on a single line, to show how a very long hint is laid out together with
       // two cards.
       for (int i = 0; i < 20; ++i) text += " xdg-open found no handler for the address";
       h.SetHint(text);
     }},
});

}  // namespace
}  // namespace quorvex::gallery
