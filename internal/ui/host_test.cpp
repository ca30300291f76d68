#include "internal/ui/host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvex::ui {
namespace {

// Counts frame requests and checks that none arrives while Host::mu is held.
struct CountingWindow : Invalidator {
  explicit CountingWindow(Host& h) : host(h) {}
  void Invalidate() override {
    ++requests;
    if (host.mu.try_lock()) {
      // The probe has to give the lock back, since the next operation on the same Host needs it.
      host.mu.unlock();
    } else {
      ++underLock;
    }
  }
  // Not owned: the Host must outlive this window, so a test declares the Host first.
  Host& host;
  int requests = 0;
  int underLock = 0;
};

// Found alternates true, false, true, false, so a tick or filter applied to the wrong row shows
// up. The list is returned by value, which lets a test edit its copy and pass it on as a new scan
// result.
std::vector<Option> Catalogue() {
  return {
      {"cursor", "Cursor", "https://cursor.example/download", true, true},
      {"codex", "ChatGPT", "https://chatgpt.example/download", false, true},
      {"claude", "Claude", "https://claude.example/download", true, true},
      {"vscode", "VS Code", "https://vscode.example/download", false, false},
  };
}

// Returns the shared row itself, not a copy, so writes to its tick reach the Host and pointers can
// be compared for identity. The result is null for an ID without a row; check for that before
// dereferencing an ID that may be absent.
std::shared_ptr<row> RowOf(Host& h, const std::string& id) {
  for (const auto& r : h.rows)
    if (r->opt.ID == id) return r;
  return nullptr;
}

TEST(Host, StartsScanning) {
  Host h;
  EXPECT_EQ(h.phase, phaseScanning);
  EXPECT_EQ(h.status, "Scanning installed apps\u2026");
  EXPECT_TRUE(h.opened.empty());
  EXPECT_TRUE(h.rows.empty());
  EXPECT_TRUE(h.jobs.empty());
  EXPECT_EQ(h.progress, 0);
  EXPECT_FALSE(h.licenseOpen);
  EXPECT_EQ(h.licenseList.axis, toolkit::Axis::kVertical);
}

TEST(Host, EveryOperationRequestsOneFrameAfterReleasingTheLock) {
  Host h;
  CountingWindow w(h);
  h.SetWindow(&w);
  // Run in this order on one Host. The "nobody" entry matches no job, which shows that a frame is
  // requested even when nothing changed.
  const std::vector<std::function<void()>> ops = {
      [&] { h.Ready(Catalogue()); },
      [&] { h.UpdateFound(Catalogue()); },
      [&] { h.NodeInstalling(12, "Checking"); },
      [&] { h.NodeReady(true); },
      [&] { h.NodeFailed(); },
      [&] { h.StartInstall({"cursor"}); },
      [&] { h.SetProgress(3, "x"); },
      [&] { h.SetAgentJob("nobody", jobDone); },
      [&] { h.Done({"cursor"}); },
      [&] { h.SetServerCheck(true, "answered"); },
      [&] { h.Fail(Error("boom")); },
      [&] { h.SetHint("h"); },
      [&] { h.Warn("w"); },
      [&] { h.MarkOpened("cursor"); },
      [&] { h.openLicense(); },
      [&] { h.closeLicense(); },
  };
  for (size_t i = 0; i < ops.size(); ++i) {
    ops[i]();
    // The count is cumulative: after operation 0 it must be 1, after the sixteenth 16. A missing
    // or doubled request therefore fails first at the operation that caused it.
    EXPECT_EQ(w.requests, static_cast<int>(i + 1)) << "operation " << i;
  }
  EXPECT_EQ(w.underLock, 0);
}

TEST(Host, WithoutWindowOperationsStillChangeState) {
  Host h;
  h.Ready(Catalogue());
  h.NodeInstalling(40, "Checking");
  // With win still null this must simply return.
  h.invalidate();
  // Taken only after the last operation; an earlier lock would still be held when the operation
  // tried to take the same mutex.
  std::lock_guard lock(h.mu);
  EXPECT_EQ(h.phase, phaseNode);
  EXPECT_EQ(h.progress, 40);
}

TEST(Host, ReadyBuildsTickedRowsForFoundApps) {
  Host h;
  h.Ready(Catalogue());
  ASSERT_EQ(h.rows.size(), 4u);
  EXPECT_EQ(h.phase, phaseSelect);
  // Index 1 also pins the order: rows follow the options as given.
  EXPECT_EQ(h.rows[1]->opt.Name, "ChatGPT");
  EXPECT_EQ(h.rows[3]->opt.DownloadURL, "https://vscode.example/download");
  std::vector<bool> ticks;
  for (const auto& r : h.rows) ticks.push_back(r->check.value);
  EXPECT_EQ(ticks, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(h.selectedIDs(), (std::vector<std::string>{"cursor", "claude"}));
  EXPECT_TRUE(h.hasMissing());

  // A second Ready gives fresh rows; a screen still holding an old row keeps it alive.
  auto old = h.rows[0];
  // Makes the old row differ from a fresh one, so the tick checked after the second Ready cannot
  // have been carried over.
  old->check.value = false;
  h.Ready(Catalogue());
  // Because old still owns its row, the new row cannot reuse that address, and unequal pointers
  // really mean a new object.
  EXPECT_NE(h.rows[0], old);
  EXPECT_TRUE(h.rows[0]->check.value);
}

TEST(Host, ReadyWithNoOptionsSelectsNothing) {
  Host h;
  h.Ready({});
  EXPECT_EQ(h.phase, phaseSelect);
  EXPECT_TRUE(h.selectedIDs().empty());
  // With no rows there is none that lacks its application, so the answer is false, not true.
  EXPECT_FALSE(h.hasMissing());
}

TEST(Host, SelectedIDsTakeFoundTickedRowsInRowOrder) {
  Host h;
  h.Ready(Catalogue());
  RowOf(h, "codex")->check.value = true;  // ticked but not installed: never requested
  RowOf(h, "cursor")->check.value = false;
  EXPECT_EQ(h.selectedIDs(), (std::vector<std::string>{"claude"}));
  // Ticked last yet listed first: the order comes from the rows, not from the sequence of ticks.
  RowOf(h, "cursor")->check.value = true;
  EXPECT_EQ(h.selectedIDs(), (std::vector<std::string>{"cursor", "claude"}));
}

TEST(Host, UpdateFoundTicksOnlyNewlyFoundApps) {
  Host h;
  h.Ready(Catalogue());
  RowOf(h, "cursor")->check.value = false;  // the user unticked an installed app
  // Kept to prove below that UpdateFound changes the existing object and does not replace it.
  auto cursorRow = RowOf(h, "cursor");

  // After the edits the list holds cursor, codex, claude and newapp. The first three keep their
  // indexes, so next[0] is still cursor for the second scan.
  auto next = Catalogue();
  next[1].Found = true;   // codex has just been installed
  next[2].Found = false;  // claude vanished
  next[2].Name = "Claude (gone)";
  next.erase(next.begin() + 3);                        // vscode missing from the new result
  next.push_back({"newapp", "New", "", true, false});  // no row: ignored
  h.UpdateFound(next);

  ASSERT_EQ(h.rows.size(), 4u);
  EXPECT_EQ(h.rows[0], cursorRow) << "rows are updated in place";
  EXPECT_FALSE(RowOf(h, "cursor")->check.value);
  EXPECT_TRUE(RowOf(h, "codex")->check.value);
  EXPECT_TRUE(RowOf(h, "codex")->opt.Found);
  EXPECT_TRUE(RowOf(h, "claude")->check.value) << "a vanished app keeps its tick";
  EXPECT_EQ(RowOf(h, "claude")->opt.Name, "Claude (gone)");
  EXPECT_FALSE(RowOf(h, "vscode")->opt.Found);
  EXPECT_EQ(RowOf(h, "newapp"), nullptr);
  // Both conditions matter here: cursor is found but unticked, claude is ticked but no longer
  // found, and vscode is neither.
  EXPECT_EQ(h.selectedIDs(), (std::vector<std::string>{"codex"}));
  EXPECT_EQ(h.phase, phaseSelect);

  // Still found on the next scan: the user's untick stays.
  next[0].Found = true;
  h.UpdateFound(next);
  EXPECT_FALSE(RowOf(h, "cursor")->check.value);
}

TEST(Host, NodeInstallingClampsAndKeepsStatusOnEmptyText) {
  Host h;
  h.NodeInstalling(12, "Checking Node.js\u2026");
  // Below the range and without text: progress becomes 0 while the earlier status stays.
  h.NodeInstalling(-5, "");
  EXPECT_EQ(h.progress, 0);
  EXPECT_EQ(h.status, "Checking Node.js\u2026");
  h.NodeInstalling(250, "more");
  EXPECT_EQ(h.progress, 100);
  EXPECT_EQ(h.status, "more");
  EXPECT_EQ(h.node, nodeChecking);
}

TEST(Host, NodeFailedKeepsProgressAndStatus) {
  Host h;
  h.NodeInstalling(65, "Downloading");
  h.NodeFailed();
  EXPECT_EQ(h.phase, phaseNode);
  EXPECT_EQ(h.node, nodeFailed);
  // A failure leaves the last reported 65 in place, where NodeReady would have set 100.
  EXPECT_EQ(h.progress, 65);
  EXPECT_EQ(h.status, "Downloading");
}

TEST(Host, StartInstallQueuesOneJobPerKnownID) {
  Host h;
  h.Ready(Catalogue());
  // These three calls leave old values behind, so that what StartInstall resets can be told from
  // what it keeps.
  h.Warn("old warning");
  h.SetHint("old hint");
  h.SetProgress(50, "old");
  // The IDs are deliberately not in row order and include one without a row. The result must be
  // claude, then cursor, with no gap for the unknown one.
  h.StartInstall({"claude", "unknown", "cursor"});
  EXPECT_EQ(h.phase, phaseInstall);
  EXPECT_EQ(h.progress, 0);
  EXPECT_EQ(h.status, "Starting\u2026");
  EXPECT_EQ(h.warn, "");
  // Unlike warn, the hint survives the start of an installation; Done and NodeInstalling are what
  // clear it.
  EXPECT_EQ(h.hint, "old hint");
  ASSERT_EQ(h.jobs.size(), 2u);
  EXPECT_EQ(h.jobs[0].ID, "claude");
  EXPECT_EQ(h.jobs[0].Name, "Claude");
  EXPECT_EQ(h.jobs[1].ID, "cursor");
  EXPECT_EQ(h.jobs[1].State, jobQueued);

  h.SetAgentJob("unknown", jobFailed);
  h.SetAgentJob("cursor", jobRunning);
  // Only the job with the matching ID moves on; claude at index 0 is still queued.
  EXPECT_EQ(h.jobs[0].State, jobQueued);
  EXPECT_EQ(h.jobs[1].State, jobRunning);

  // A later installation starts from a fresh job list.
  h.StartInstall({"cursor"});
  ASSERT_EQ(h.jobs.size(), 1u);
  EXPECT_EQ(h.jobs[0].State, jobQueued);
}

TEST(Host, SetProgressAfterFailKeepsTheErrorScreen) {
  Host h;
  h.Fail(Error("all failed"));
  // A report arriving after the failure still updates the numbers and text, but must not take the
  // error off the screen.
  h.SetProgress(77, "late");
  EXPECT_EQ(h.phase, phaseError);
  EXPECT_EQ(h.progress, 77);
  EXPECT_EQ(h.status, "late");
  EXPECT_EQ(h.err, "all failed");
  // A default-constructed Error tests false, so Fail switches the phase and leaves err alone. The
  // Error("") further down tests true and overwrites it.
  h.Fail(Error());
  EXPECT_EQ(h.err, "all failed") << "no error keeps the old text";
  h.Fail(Error(""));
  EXPECT_EQ(h.err, "") << "an empty text is still an error";
}

TEST(Host, DoneClearsHintWarnAndOpened) {
  Host h;
  h.Ready(Catalogue());
  h.SetHint("hint");
  h.Warn("warn");
  // Recorded before Done so that the emptied map is a visible change.
  h.MarkOpened("cursor");
  h.Done({"cursor", "claude"});
  EXPECT_EQ(h.phase, phaseDone);
  EXPECT_EQ(h.progress, 100);
  EXPECT_EQ(h.hint, "");
  EXPECT_EQ(h.warn, "");
  EXPECT_TRUE(h.opened.empty());
  EXPECT_EQ(h.reopen.IDs, (std::vector<std::string>{"cursor", "claude"}));
  // A hint or opened mark set after Done stays, since nothing resets it until a later operation
  // does, and neither call changes the phase.
  h.SetHint("after");
  h.MarkOpened("claude");
  EXPECT_EQ(h.hint, "after");
  EXPECT_EQ(copyBoolMap(h.opened), (BoolMap{{"claude", true}}));
  EXPECT_EQ(h.phase, phaseDone);
}

// The server check outlives Done (it comes before it) and goes with the next installation;
// a success keeps no details.
TEST(Host, ServerCheckLivesForOneInstallation) {
  Host h;
  h.Ready(Catalogue());
  h.StartInstall({"cursor"});
  // The third argument is dropped because the check succeeded.
  h.SetServerCheck(true, "Quorvex MCP answered with 3 tools", "ignored");
  EXPECT_EQ(h.checkDetails, "");
  // A later failure replaces the success, line and details alike.
  h.SetServerCheck(false, "The MCP server did not start: boom",
                   "The MCP server did not start: boom\nmore");
  h.Done({"cursor"});
  EXPECT_EQ(h.check, "The MCP server did not start: boom");
  EXPECT_FALSE(h.checkOK);
  h.StartInstall({"cursor"});
  EXPECT_EQ(h.check, "");
  EXPECT_EQ(h.checkDetails, "");
}

// What the copy control copies on each screen: the whole texts, never the shortened ones,
// and nothing on screens without it.
TEST(Host, DetailsPerScreen) {
  const std::string check = "The MCP server did not start: boom\nstack";
  struct Case {
    const char* what;
    std::function<void(Host&)> setup;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"error screen", [](Host& h) { h.Fail(Error("first\nsecond")); }, "first\nsecond"},
      {"error screen with a failed check",
       [&](Host& h) {
         h.SetServerCheck(false, "short", check);
         h.Fail(Error("first"));
       },
       "first\n\n" + check},
      {"error screen ignores a check that answered",
       [&](Host& h) {
         h.SetServerCheck(true, "ok");
         h.Fail(Error("first"));
       },
       "first"},
      {"node failure", [](Host& h) { h.NodeFailed("winget: exit status 1"); },
       "winget: exit status 1"},
      {"node failure with a hint",
       [](Host& h) {
         h.NodeFailed("why");
         h.SetHint("open failed", "open failed: no handler");
       },
       "why\n\nopen failed: no handler"},
      {"node checking shows none",
       [](Host& h) {
         h.NodeFailed("why");
         h.NodeInstalling(50, "");
       },
       ""},
      {"completion, error hint and failed check",
       [&](Host& h) {
         h.SetServerCheck(false, "short", check);
         h.Done({});
         h.SetHint("Failed to install: Cursor. x", "Failed to install: Cursor.\n\nCursor: x\ny");
       },
       "Failed to install: Cursor.\n\nCursor: x\ny\n\n" + check},
      {"completion, plain hint",
       [](Host& h) {
         h.Done({});
         h.SetHint("Opened Claude.");
       },
       ""},
      {"selection", [](Host& h) { h.SetHint("x", "y"); }, ""},
      // The run's log is named after whatever is copied, and alone is nothing to copy.
      {"error screen with a log",
       [](Host& h) {
         h.logFile = "/s/quorvex-setup-1.log";
         h.Fail(Error("first"));
       },
       "first\n\nLog: /s/quorvex-setup-1.log"},
      {"node failure with a log",
       [](Host& h) {
         h.logFile = "C:\\T\\a.log";
         h.NodeFailed("why");
       },
       "why\n\nLog: C:\\T\\a.log"},
      // The backups go with the details, before the log.
      {"error screen with backups",
       [](Host& h) {
         h.logFile = "/s/a.log";
         h.SetBackups(
             {"Backup of /h/mcp.json: /s/backups/1/cursor-mcp.json", "/h/b.json: created"});
         h.Fail(Error("first"));
       },
       "first\n\nBackup of /h/mcp.json: /s/backups/1/cursor-mcp.json\n/h/b.json: created\n\nLog: "
       "/s/a.log"},
      {"backups alone are nothing to copy",
       [](Host& h) {
         h.SetBackups({"Backup of /h/mcp.json: /s/c.json"});
         h.Done({});
       },
       ""},
      {"completion without details keeps the log to itself",
       [](Host& h) {
         h.logFile = "/s/a.log";
         h.Done({});
       },
       ""},
  };
  for (const Case& c : cases) {
    Host h;
    h.Ready(Catalogue());
    c.setup(h);
    std::lock_guard lock(h.mu);
    EXPECT_EQ(h.details(), c.want) << c.what;
  }
}

TEST(Host, LicensePanelOpensAndCloses) {
  Host h;
  h.openLicense();
  EXPECT_TRUE(h.licenseOpen);
  h.closeLicense();
  EXPECT_FALSE(h.licenseOpen);
}

// The order of reports the workflow produces, with the screen each one leaves.
TEST(Host, PhaseStateMachine) {
  Host h;
  // One step of a single run: op acts on the state left by the steps before it, so entries cannot
  // be reordered freely. node is checked on every screen because later phases must leave it as it
  // was.
  struct Step {
    const char* what;
    std::function<void()> op;
    Phase phase;
    NodeState node;
  };
  const std::vector<Step> steps = {
      {"Ready", [&] { h.Ready(Catalogue()); }, phaseSelect, nodeChecking},
      {"NodeInstalling", [&] { h.NodeInstalling(12, "a"); }, phaseNode, nodeChecking},
      {"NodeInstalling again", [&] { h.NodeInstalling(35, "b"); }, phaseNode, nodeChecking},
      {"NodeFailed", [&] { h.NodeFailed(); }, phaseNode, nodeFailed},
      {"retry", [&] { h.NodeInstalling(50, "c"); }, phaseNode, nodeChecking},
      {"NodeReady installed", [&] { h.NodeReady(false); }, phaseNode, nodeInstalled},
      {"NodeReady present", [&] { h.NodeReady(true); }, phaseNode, nodePresent},
      {"StartInstall", [&] { h.StartInstall({"cursor"}); }, phaseInstall, nodePresent},
      {"SetProgress", [&] { h.SetProgress(15, "d"); }, phaseInstall, nodePresent},
      {"SetAgentJob", [&] { h.SetAgentJob("cursor", jobDone); }, phaseInstall, nodePresent},
      {"Done", [&] { h.Done({}); }, phaseDone, nodePresent},
      {"MarkOpened", [&] { h.MarkOpened("cursor"); }, phaseDone, nodePresent},
      {"SetHint", [&] { h.SetHint("e"); }, phaseDone, nodePresent},
      {"Fail", [&] { h.Fail(Error("f")); }, phaseError, nodePresent},
      {"SetProgress on error", [&] { h.SetProgress(1, "g"); }, phaseError, nodePresent},
  };
  for (const Step& s : steps) {
    s.op();
    EXPECT_EQ(h.phase, s.phase) << s.what;
    EXPECT_EQ(h.node, s.node) << s.what;
  }
  // The last step was rejected as a change of screen, yet its progress value was stored.
  EXPECT_EQ(h.progress, 1);
}

TEST(Host, ReadHelpers) {
  // Covers both limits and the values just outside them: -1 becomes 0 and 101 becomes 100.
  EXPECT_EQ(clampPct(-1), 0);
  EXPECT_EQ(clampPct(0), 0);
  EXPECT_EQ(clampPct(55), 55);
  EXPECT_EQ(clampPct(100), 100);
  EXPECT_EQ(clampPct(101), 100);

  Selection s{{"cursor", "claude"}};
  EXPECT_TRUE(s.Contains("claude"));
  // Neither case nor a trailing space is forgiven.
  EXPECT_FALSE(s.Contains("Claude"));
  EXPECT_FALSE(s.Contains("claude "));
  EXPECT_FALSE(Selection{}.Contains(""));

  EXPECT_TRUE(copyBoolMap({}).empty());
}

}  // namespace
}  // namespace quorvex::ui
