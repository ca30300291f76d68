#include "cmd/quorvex-setup/workflow.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/testutil.h"
#include "internal/mcp/check.h"
#include "internal/run/run.h"

namespace quorvex::workflow {
namespace {

// Three bytes in UTF-8, so a text that shortErr cuts at 160 bytes can come out 163 bytes long.
const std::string kEllipsis = "\u2026";
const std::string kWriting = "Writing configuration files\u2026";

// How one fake application behaves.
struct App {
  std::string name;
  bool found = true;
  bool installable = true;
  Error installErr;
  std::vector<std::string> lines;  // progress lines its installation reports
  bool openable = true;
  Error openErr;
  agents::Link link = agents::Link::kNotConnected;  // what its Status says
  Error removeErr;  // its Remove's answer; without one the app holds nothing afterwards
};

// Ops that record every call and answer from a table. Calls may come from any thread.
class FakeOps {
 public:
  FakeOps() {
    // The ids here and the names below are paired by index, so both lists must keep the same
    // length and order.
    order = {"cursor", "codex", "claude", "vscode"};
    const char* names[] = {"Cursor", "ChatGPT", "Claude", "VS Code"};
    for (size_t i = 0; i < order.size(); ++i) apps[order[i]].name = names[i];
  }

  // Kept apart from the map because a std::map iterates by key, which would give claude, codex,
  // cursor, vscode; DetectAll needs this order for the rows.
  std::vector<std::string> order;
  std::map<std::string, App> apps;
  // Must hold at least one value, since Has20 reads the front. With {false, true} the first call
  // gives false and each later one true.
  std::vector<bool> has20 = {true};  // answers in turn; the last one repeats
  Error ensureErr;
  std::vector<std::string> ensureLines;
  Error warmErr;
  std::vector<std::string> warmLines;
  Result<mcp::ServerAnswer> check{{"Quorvex MCP", "1.4.2", {"a", "b"}}, Error()};
  // Replaces the answer from the table, e.g. with a real exchange.
  std::function<Result<mcp::ServerAnswer>(const Progress&)> checkServer;
  Error openPathErr;
  // Called at the start of Has20, e.g. to hold an installation at a known point.
  std::function<void()> onHas20;

  // Returns a copy made under the lock, so a test can inspect it while another thread goes on
  // recording.
  std::vector<std::string> Log() {
    std::lock_guard lock(mu_);
    return log_;
  }

  // The closures capture this object by pointer. It must therefore outlive each Workflow built
  // from them, and table changes made after this call still take effect.
  Ops ops() {
    Ops o;
    o.Refresh = [this] { Record("Refresh"); };
    o.DetectAll = [this] {
      Record("DetectAll");
      std::vector<agents::Found> out;
      for (const auto& id : order) out.push_back(agents::Found{SpecOf(id), apps.at(id).found});
      return out;
    };
    o.Specs = [this](const std::vector<std::string>& ids) {
      Record("Specs " + Join(ids));
      std::vector<agents::Spec> out;
      // Unknown ids are dropped silently, but the log entry above still lists them:
      // "vscode,unknown" is logged in full and yields one spec.
      for (const auto& id : ids)
        if (apps.count(id)) out.push_back(SpecOf(id));
      return out;
    };
    o.ByID = [this](const std::string& id) -> std::optional<agents::Spec> {
      Record("ByID " + id);
      if (!apps.count(id)) return std::nullopt;
      return SpecOf(id);
    };
    o.Close = [this](const std::vector<std::string>& ids) { Record("Close " + Join(ids)); };
    o.Warm = [this](const Progress& p) {
      Record("Warm");
      // Lines are reported before the result is returned, so a failing prefetch can still show
      // progress first.
      for (const auto& l : warmLines) p(l);
      return warmErr;
    };
    o.CheckServer = [this](const Progress& p) {
      Record("CheckServer");
      return checkServer ? checkServer(p) : check;
    };
    o.Has20 = [this] {
      // Runs before the lock is taken. A hook that blocks here would otherwise hold mu_, and a
      // test calling Log() meanwhile would hang.
      if (onHas20) onHas20();
      // Appends to the log directly because Record would lock the same non-recursive mutex again;
      // the lock also covers the change to has20.
      std::lock_guard lock(mu_);
      log_.push_back("Has20");
      bool answer = has20.front();
      // Consumes the answer just given, except the last one, which stays to be repeated.
      if (has20.size() > 1) has20.erase(has20.begin());
      return answer;
    };
    o.Ensure = [this](const Progress& p) {
      Record("Ensure");
      for (const auto& l : ensureLines) p(l);
      return ensureErr;
    };
    o.OpenPath = [this](const std::string& target) {
      Record("OpenPath " + target);
      return openPathErr;
    };
    // Only logs the duration in milliseconds, as in "Sleep 1100", so tests can check pauses
    // without waiting for them.
    o.Sleep = [this](std::chrono::milliseconds d) { Record("Sleep " + std::to_string(d.count())); };
    return o;
  }

 private:
  static std::string Join(const std::vector<std::string>& v) {
    std::string s;
    // The separator goes in front of an id once the text is non-empty: {"codex", "vscode"} gives
    // "codex,vscode", and an empty list gives an empty string.
    for (const auto& x : v) s += (s.empty() ? "" : ",") + x;
    return s;
  }

  void Record(std::string what) {
    std::lock_guard lock(mu_);
    log_.push_back(std::move(what));
  }

  agents::Spec SpecOf(const std::string& id) {
    const App& a = apps.at(id);
    agents::Spec s;
    s.ID = id;
    s.Name = a.name;
    s.DownloadURL = "https://" + id + ".example/download";
    if (a.installable) {
      s.Install = [this, id, a](const Progress& p) {
        Record("Install " + id);
        for (const auto& l : a.lines) p(l);
        return a.installErr;
      };
    }
    s.Status = [this, id] {
      std::lock_guard lock(mu_);
      return agents::AppState{apps.at(id).link, {id + ".json"}, {}};
    };
    s.Remove = [this, id](const Progress&) {
      Record("Remove " + id);
      std::lock_guard lock(mu_);
      App& app = apps.at(id);
      if (!app.removeErr) app.link = agents::Link::kNotConnected;
      return app.removeErr;
    };
    if (a.openable) {
      s.Open = [this, id, a] {
        Record("Open " + id);
        return a.openErr;
      };
    }
    return s;
  }

  // Guards log_ and the consumption of has20. The other tables are read without it, so tests
  // change them only while no installation is running.
  std::mutex mu_;
  std::vector<std::string> log_;
};

// Copies what the screens show at every frame request, as the window would.
class Recorder : public ui::Invalidator {
 public:
  // Registers itself with the host. Tests create it after onStart, so the first frame belongs to
  // the action under test.
  explicit Recorder(ui::Host& h) : host_(h) { h.SetWindow(this); }
  void Invalidate() override {
    // Held while all four values are read, so that one frame describes a single moment.
    std::lock_guard lock(host_.mu);
    std::string jobs;
    // Uses the job state as an index: 0 queued, 1 running, 2 done, 3 failed. Reordering the enum
    // would change the letters, and a state of 4 would pick the string's terminating zero byte.
    for (const auto& j : host_.jobs) jobs += "QRDF"[j.State];
    // The format is phase|progress|status|jobs. For example "3|55|Adding marketplace|DR" means
    // phase 3 at 55 percent, with the first app done and the second running.
    frames.push_back(std::to_string(host_.phase) + "|" + std::to_string(host_.progress) + "|" +
                     host_.status + "|" + jobs);
  }
  // The frames from the first one in the given phase on.
  std::vector<std::string> From(ui::Phase p) const {
    const std::string prefix = std::to_string(p) + "|";
    // Frames of later phases are included too, which is how a test sees the closing "4|100" frame
    // after the phase 3 ones. The result is empty if the phase never appeared.
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i].rfind(prefix, 0) == 0) return {frames.begin() + i, frames.end()};
    return {};
  }
  std::vector<std::string> frames;

 private:
  ui::Host& host_;
};

// Start uses a temporary Workflow, so what later handlers need from detection has to be in the
// host. Tests that depend on the remembered selection keep one Workflow, or one set of hooks,
// across the calls.
class WorkflowTest : public ::testing::Test {
 protected:
  // The host as onStart leaves it.
  void Start() { Workflow(fake.ops()).onStart(host); }
  ui::Host host;
  FakeOps fake;
};

TEST_F(WorkflowTest, StartRefreshesDetectsAndShowsTheRows) {
  fake.apps["codex"].found = false;
  fake.apps["vscode"].openable = false;
  Start();
  EXPECT_EQ(fake.Log(), (std::vector<std::string>{"Refresh", "DetectAll"}));
  EXPECT_EQ(host.phase, ui::phaseSelect);
  ASSERT_EQ(host.rows.size(), 4u);
  const ui::Option& codex = host.rows[1]->opt;
  EXPECT_EQ(codex.ID, "codex");
  EXPECT_EQ(codex.Name, "ChatGPT");
  EXPECT_EQ(codex.DownloadURL, "https://codex.example/download");
  EXPECT_FALSE(codex.Found);
  EXPECT_TRUE(codex.CanOpen);
  EXPECT_FALSE(host.rows[3]->opt.CanOpen);
  // Only being found decides the initial tick: codex is left out, while vscode stays ticked
  // although it cannot be opened.
  EXPECT_EQ(host.selectedIDs(), (std::vector<std::string>{"cursor", "claude", "vscode"}));
}

TEST_F(WorkflowTest, RescanTicksAnAppFoundSinceStart) {
  fake.apps["codex"].found = false;
  Workflow wf(fake.ops());
  wf.onStart(host);
  // Stands for the user unticking Cursor. The rescan must keep that choice while ticking codex,
  // which has just been found.
  host.rows[0]->check.value = false;
  fake.apps["codex"].found = true;
  wf.onRescan(host);
  EXPECT_EQ(fake.Log(), (std::vector<std::string>{"Refresh", "DetectAll", "Refresh", "DetectAll"}));
  EXPECT_EQ(host.selectedIDs(), (std::vector<std::string>{"codex", "claude", "vscode"}));
  EXPECT_EQ(host.phase, ui::phaseSelect);
}

// The bar for one to four applications: 3, 8, then each application's range, then 100.
TEST_F(WorkflowTest, ProgressValuesForOneToFourApps) {
  // Each pair is an app's start and end percentage. The 80 points from 15 to 95 are shared by
  // whole-number division: for three apps the bounds are 15, 15 + 80/3 = 41, 15 + 160/3 = 68, and
  // 95.
  const std::vector<std::vector<std::pair<int, int>>> table = {
      {{15, 95}},
      {{15, 55}, {55, 95}},
      {{15, 41}, {41, 68}, {68, 95}},
      {{15, 35}, {35, 55}, {55, 75}, {75, 95}},
  };
  for (size_t n = 1; n <= table.size(); ++n) {
    SCOPED_TRACE(n);
    ui::Host h;
    FakeOps f;
    Workflow wf(f.ops());
    wf.onStart(h);
    Recorder rec(h);
    std::vector<std::string> ids(f.order.begin(), f.order.begin() + n);
    wf.onInstall(ui::Selection{ids}, h);

    std::string jobs(n, 'Q');
    // The server check accounts for two equal frames, because a frame holds only phase, progress,
    // status and jobs and so does not show the check's result.
    std::vector<std::string> want = {
        "3|0|Starting\u2026|" + jobs,
        "3|3|Asking selected apps to quit\u2026|" + jobs,
        "3|8|Downloading MCP package\u2026|" + jobs,
        "3|8|Checking the MCP server\u2026|" + jobs,
        "3|8|Checking the MCP server\u2026|" + jobs,
    };
    // Keeps the frame up to its last bar, without the job letters. An app's first frame changes
    // only its letter to R, while percentage and status are still those of the step before.
    std::string last = want.back().substr(0, want.back().rfind('|') + 1);
    // Four frames per app. For the second of two: "DR" at 55 left from the first app, "DR" at its
    // start of 55, "DR" at its end of 95, then "DD" at 95.
    for (size_t k = 0; k < n; ++k) {
      auto [start, end] = table[n - 1][k];
      jobs[k] = 'R';
      want.push_back(last + jobs);
      want.push_back("3|" + std::to_string(start) + "|" + kWriting + "|" + jobs);
      want.push_back("3|" + std::to_string(end) + "|" + kWriting + "|" + jobs);
      jobs[k] = 'D';
      want.push_back("3|" + std::to_string(end) + "|" + kWriting + "|" + jobs);
      last = "3|" + std::to_string(end) + "|" + kWriting + "|";
    }
    want.push_back("3|100|Finishing\u2026|" + jobs);
    want.push_back("4|100|Finishing\u2026|" + jobs);
    EXPECT_EQ(rec.From(ui::phaseInstall), want);
    EXPECT_EQ(h.reopen.IDs, ids);
    EXPECT_EQ(h.hint, "");
  }
}

TEST_F(WorkflowTest, NodePresentIsShownBrieflyThenInstallRuns) {
  Start();
  Recorder rec(host);
  Workflow(fake.ops()).onInstall(ui::Selection{{"cursor"}}, host);
  ASSERT_GE(rec.frames.size(), 2u);
  // Nothing follows the last bar because the jobs are not yet set up during the Node.js phase.
  EXPECT_EQ(rec.frames[0], "2|12|Checking Node.js\u2026|");
  EXPECT_EQ(rec.frames[1], "2|100|Checking Node.js\u2026|");
  // The order matters here: the pause keeps the Node.js result visible, apps are closed before
  // anything is fetched or written, and the server check comes after the prefetch that supplies
  // its package.
  EXPECT_EQ(fake.Log(),
            (std::vector<std::string>{"Refresh", "DetectAll", "Refresh", "Has20", "Sleep 1100",
                                      "Close cursor", "Warm", "CheckServer", "Specs cursor",
                                      "Install cursor"}));
  EXPECT_EQ(host.node, ui::nodePresent);
  EXPECT_EQ(host.phase, ui::phaseDone);
}

TEST_F(WorkflowTest, MissingNodeIsInstalledWithItsProgressLines) {
  Start();
  // Stays false for every call, yet the installation goes on: a successful Ensure is taken at its
  // word and Has20 is not asked again.
  fake.has20 = {false};
  fake.ensureLines = {"Downloading Node.js", "", "Verifying"};
  Recorder rec(host);
  Workflow(fake.ops()).onInstall(ui::Selection{{"claude"}}, host);
  std::vector<std::string> node(rec.frames.begin(), rec.frames.begin() + 6);
  // The empty progress line still requests a frame but leaves the status alone, which is why
  // "Downloading Node.js" appears twice.
  EXPECT_EQ(node, (std::vector<std::string>{
                      "2|12|Checking Node.js\u2026|",
                      "2|35|Installing Node.js 20+\u2026|",
                      "2|65|Downloading Node.js|",
                      "2|65|Downloading Node.js|",
                      "2|65|Verifying|",
                      "2|100|Verifying|",
                  }));
  EXPECT_EQ(host.node, ui::nodeInstalled);
  EXPECT_EQ(host.phase, ui::phaseDone);
  auto log = fake.Log();
  // Skips the two entries from Start. The Refresh after Ensure comes before any app is closed.
  EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.begin() + 8),
            (std::vector<std::string>{"Refresh", "Has20", "Ensure", "Refresh", "Sleep 1100",
                                      "Close claude"}));
}

TEST_F(WorkflowTest, AgentAndPrefetchLinesReplaceTheStatusButNotThePercentage) {
  Start();
  fake.warmLines = {"npx: fetching"};
  fake.apps["claude"].lines = {"Adding marketplace", "Installing plug-in"};
  Recorder rec(host);
  Workflow(fake.ops()).onInstall(ui::Selection{{"cursor", "claude"}}, host);
  auto frames = rec.From(ui::phaseInstall);
  auto has = [&](const std::string& f) {
    return std::find(frames.begin(), frames.end(), f) != frames.end();
  };
  EXPECT_TRUE(has("3|8|npx: fetching|QQ"));
  EXPECT_TRUE(has("3|55|Adding marketplace|DR"));
  EXPECT_TRUE(has("3|55|Installing plug-in|DR"));
  // Once the app's own lines have ended, the standard status text returns at the end of its range,
  // with the job still marked running.
  EXPECT_TRUE(has("3|95|" + kWriting + "|DR"));
}

TEST_F(WorkflowTest, EmptySelectionWarnsAndDoesNothingElse) {
  Start();
  Workflow wf(fake.ops());
  wf.onInstall(ui::Selection{}, host);
  EXPECT_EQ(host.warn, "Select at least one app");
  EXPECT_EQ(host.phase, ui::phaseSelect);
  // The two entries are those from Start, so the empty selection reached no operation, and the
  // check below shows it was not remembered either.
  EXPECT_EQ(fake.Log().size(), 2u);
  EXPECT_TRUE(wf.remembered().IDs.empty());
}

TEST_F(WorkflowTest, NodeInstallFailureShowsTheFailureScreenAndKeepsTheSelection) {
  Start();
  fake.has20 = {false};
  fake.ensureErr = Error("winget: exit status 1");
  Workflow wf(fake.ops());
  wf.onInstall(ui::Selection{{"codex", "claude"}}, host);
  EXPECT_EQ(host.phase, ui::phaseNode);
  EXPECT_EQ(host.node, ui::nodeFailed);
  EXPECT_EQ(host.err, "") << "the error itself is not shown";
  EXPECT_EQ(host.nodeErr, "winget: exit status 1") << "but it can be copied";
  EXPECT_EQ(host.hint, "");
  EXPECT_TRUE(host.jobs.empty());
  auto log = fake.Log();
  // The log ends with the Refresh that follows the failed Ensure: no pause and no Close, so the
  // selected apps are left running.
  EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.end()),
            (std::vector<std::string>{"Refresh", "Has20", "Ensure", "Refresh"}));
  EXPECT_EQ(wf.remembered().IDs, (std::vector<std::string>{"codex", "claude"}));
}

TEST_F(WorkflowTest, RetryWithoutNodeShowsTheFailureAgain) {
  Start();
  fake.has20 = {false};
  fake.ensureErr = Error("failed");
  Workflow wf(fake.ops());
  wf.onInstall(ui::Selection{{"cursor"}}, host);
  // Created after the failed installation, so it records the frames of the retry alone.
  Recorder rec(host);
  wf.onNodeRetry(host);
  // The two frames look alike because the node state, which changes to failed again, is not part
  // of a frame.
  EXPECT_EQ(rec.frames, (std::vector<std::string>{"2|50|Checking Node.js\u2026|",
                                                  "2|50|Checking Node.js\u2026|"}));
  EXPECT_EQ(host.node, ui::nodeFailed);
  // Replaces the earlier "failed" from Ensure, since this attempt only looked for Node.js and
  // installed nothing.
  EXPECT_EQ(host.nodeErr, "Node.js 20 or later was still not found.");
  auto log = fake.Log();
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"Refresh", "Sleep 600", "Has20"}))
      << "Ensure is not tried again";
}

TEST_F(WorkflowTest, RetryInstallsExactlyTheEarlierSelection) {
  Start();
  // The first answer fails the installation's check and the second lets the retry through.
  fake.has20 = {false, true};
  fake.ensureErr = Error("failed");
  // Both hooks must come from one MakeHooks call, because OnNodeRetry carries no selection and
  // relies on the one remembered by OnInstall.
  auto hooks = MakeHooks(fake.ops());
  hooks.OnInstall(ui::Selection{{"codex", "vscode"}}, host);
  ASSERT_EQ(host.node, ui::nodeFailed);
  hooks.OnNodeRetry(host);
  EXPECT_EQ(host.phase, ui::phaseDone);
  EXPECT_EQ(host.node, ui::nodePresent);
  ASSERT_EQ(host.jobs.size(), 2u);
  EXPECT_EQ(host.jobs[0].ID, "codex");
  EXPECT_EQ(host.jobs[1].ID, "vscode");
  auto log = fake.Log();
  std::vector<std::string> installs;
  for (const auto& l : log)
    if (l.rfind("Install ", 0) == 0 || l.rfind("Specs ", 0) == 0 || l.rfind("Close ", 0) == 0)
      installs.push_back(l);
  EXPECT_EQ(installs, (std::vector<std::string>{"Close codex,vscode", "Specs codex,vscode",
                                                "Install codex", "Install vscode"}));
  // The failed first attempt never reaches this pause, so the single entry comes from the retry.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Sleep 1100"), 1);
}

TEST_F(WorkflowTest, NothingInstallableFails) {
  Start();
  fake.apps["vscode"].installable = false;
  // Both ids fall away for different reasons: vscode has a spec without Install, and "unknown" has
  // no spec at all.
  Workflow(fake.ops()).onInstall(ui::Selection{{"vscode", "unknown"}}, host);
  EXPECT_EQ(host.phase, ui::phaseError);
  EXPECT_EQ(host.err, "nothing to install");
}

TEST_F(WorkflowTest, AnEntryWithoutInstallStaysQueuedAndCountsForNothing) {
  Start();
  fake.apps["cursor"].installable = false;
  Recorder rec(host);
  Workflow(fake.ops()).onInstall(ui::Selection{{"cursor", "claude"}}, host);
  EXPECT_EQ(host.phase, ui::phaseDone);
  auto frames = rec.From(ui::phaseInstall);
  // Claude gets the whole range from 15 to 95 as if it were the only app. Were cursor counted,
  // Claude would start at 55.
  EXPECT_NE(std::find(frames.begin(), frames.end(), "3|15|" + kWriting + "|QR"), frames.end());
  EXPECT_NE(std::find(frames.begin(), frames.end(), "3|95|" + kWriting + "|QR"), frames.end());
  EXPECT_EQ(host.jobs[0].State, ui::jobQueued);
  EXPECT_EQ(host.reopen.IDs, (std::vector<std::string>{"claude"}));
}

TEST_F(WorkflowTest, EveryAppFailingShowsTheFirstFullError) {
  Start();
  fake.apps["cursor"].installErr = Error("write cursor config: permission denied\nsecond line");
  fake.apps["claude"].installErr = Error("claude failed");
  Recorder rec(host);
  Workflow(fake.ops()).onInstall(ui::Selection{{"cursor", "claude"}}, host);
  EXPECT_EQ(host.phase, ui::phaseError);
  // The failure screen gets the complete text including its second line, unlike the hint, which is
  // cut to the first line.
  EXPECT_EQ(host.err, "write cursor config: permission denied\nsecond line");
  EXPECT_EQ(host.jobs[0].State, ui::jobFailed);
  EXPECT_EQ(host.jobs[1].State, ui::jobFailed);
  // Phase 4 is the completion screen, so no frame may show it, even briefly, when every app has
  // failed.
  for (const auto& f : rec.frames) EXPECT_EQ(f.rfind("4|", 0), std::string::npos) << f;
}

TEST_F(WorkflowTest, SomeAppsFailingNameThemInTheHint) {
  Start();
  fake.apps["codex"].installErr = Error("codex plugin add: exit status 2\nusage: ...");
  fake.warmErr = Error("prefetch timed out");  // outweighed by the failure
  Workflow(fake.ops()).onInstall(ui::Selection{{"cursor", "codex"}}, host);
  EXPECT_EQ(host.phase, ui::phaseDone);
  // Uses the displayed name and only the first line of the error; the remaining lines go to
  // hintDetails.
  EXPECT_EQ(host.hint, "Failed to install: ChatGPT. codex plugin add: exit status 2");
  EXPECT_EQ(host.hintDetails,
            "Failed to install: ChatGPT.\n\nChatGPT: codex plugin add: exit status 2\nusage: ...");
  // Only apps that were installed are offered for reopening, so the failed codex is missing.
  EXPECT_EQ(host.reopen.IDs, (std::vector<std::string>{"cursor"}));
  EXPECT_EQ(host.jobs[0].State, ui::jobDone);
  EXPECT_EQ(host.jobs[1].State, ui::jobFailed);
}

TEST_F(WorkflowTest, FailedNamesAreJoinedInOrder) {
  Start();
  fake.apps["cursor"].installErr = Error("first");
  fake.apps["codex"].installErr = Error("second");
  Workflow(fake.ops()).onInstall(ui::Selection{{"cursor", "codex", "claude"}}, host);
  // Lists every failed app but quotes only the first error; the details hold one paragraph per
  // app, separated by blank lines.
  EXPECT_EQ(host.hint, "Failed to install: Cursor, ChatGPT. first");
  EXPECT_EQ(host.hintDetails,
            "Failed to install: Cursor, ChatGPT.\n\nCursor: first\n\nChatGPT: second");
}

TEST_F(WorkflowTest, PrefetchFailureAloneGivesItsHint) {
  Start();
  fake.warmErr = Error("npx exited\nnpm ERR! 404");
  fake.apps["vscode"].openable = false;
  Workflow(fake.ops()).onInstall(ui::Selection{{"vscode", "claude"}}, host);
  EXPECT_EQ(host.phase, ui::phaseDone);
  EXPECT_EQ(host.hint,
            "Could not prefetch MCP package. First agent start may time out. npx exited");
  EXPECT_EQ(host.hintDetails,
            "Could not prefetch MCP package. First agent start may time out.\n\nnpx exited\nnpm "
            "ERR! 404");
  // Both apps were installed, but vscode has no Open function and so is not offered.
  EXPECT_EQ(host.reopen.IDs, (std::vector<std::string>{"claude"}));
  auto log = fake.Log();
  // A failed prefetch skips the server check, so the check line stays empty instead of adding a
  // second message about the same cause.
  EXPECT_EQ(std::count(log.begin(), log.end(), "CheckServer"), 0) << "nothing to start";
  EXPECT_EQ(host.check, "");
}

TEST_F(WorkflowTest, DownloadPageErrorsWarnOnTheSelectionScreen) {
  Start();
  Workflow wf(fake.ops());
  wf.onDownload("https://cursor.example/download", host);
  EXPECT_EQ(host.warn, "");
  fake.openPathErr = Error("open https://cursor.example/download: exit status 3");
  wf.onDownload("https://cursor.example/download", host);
  EXPECT_EQ(host.warn, "open https://cursor.example/download: exit status 3");
  EXPECT_EQ(host.phase, ui::phaseSelect);
  auto log = fake.Log();
  EXPECT_EQ(log.back(), "OpenPath https://cursor.example/download");
}

TEST_F(WorkflowTest, NodeSiteErrorBecomesTheHint) {
  Start();
  fake.has20 = {false};
  fake.ensureErr = Error("failed");
  Workflow wf(fake.ops());
  wf.onInstall(ui::Selection{{"cursor"}}, host);
  wf.onNodeSite(host);
  EXPECT_EQ(host.hint, "");
  EXPECT_EQ(fake.Log().back(), "OpenPath https://nodejs.org/en/download");
  fake.openPathErr = Error("no browser");
  wf.onNodeSite(host);
  // On the failure screen the error goes to the hint, whereas onDownload puts its error in warn on
  // the selection screen. The node state is unchanged, so a retry is still possible.
  EXPECT_EQ(host.hint, "no browser");
  EXPECT_EQ(host.hintDetails, "no browser");
  EXPECT_EQ(host.node, ui::nodeFailed);
}

TEST_F(WorkflowTest, OpeningApps) {
  Start();
  fake.apps["vscode"].openable = false;
  fake.apps["codex"].openErr = Error("codex: no handler for codex://");
  Workflow wf(fake.ops());
  wf.onInstall(ui::Selection{{"cursor", "codex", "claude", "vscode"}}, host);
  ASSERT_EQ(host.phase, ui::phaseDone);

  wf.onOpenApp("claude", host);
  EXPECT_EQ(host.hint, "Opened Claude. Start a new chat so MCP tools load.");
  wf.onOpenApp("cursor", host);
  EXPECT_EQ(host.hint, "") << "another app clears the Claude hint";
  EXPECT_EQ(host.opened, (ui::BoolMap{{"claude", true}, {"cursor", true}}));

  EXPECT_EQ(host.hintDetails, "") << "no error to copy";
  wf.onOpenApp("codex", host);
  EXPECT_EQ(host.hint, "codex: no handler for codex://");
  EXPECT_EQ(host.hintDetails, "codex: no handler for codex://");
  // An app is marked as opened only when Open returns no error.
  EXPECT_FALSE(host.opened.count("codex"));

  wf.onOpenApp("vscode", host);
  // The message uses the id passed in, not the displayed name "VS Code".
  EXPECT_EQ(host.hint, "vscode cannot be opened from the installer");
  // Ids are case-sensitive, so "Claude" matches no entry and gets the same message as an app
  // without Open.
  wf.onOpenApp("Claude", host);
  EXPECT_EQ(host.hint, "Claude cannot be opened from the installer");
  EXPECT_EQ(host.opened.size(), 2u);
  EXPECT_EQ(host.phase, ui::phaseDone);
}

// The check's result is only reported: the applications are configured whatever it says.
TEST_F(WorkflowTest, ServerCheckLine) {
  // Two lines, to show that the check line keeps only the first while the details keep the whole
  // text.
  const std::string stack = "Error: Cannot find module 'x'\n    at resolve (node:1:1)";
  struct Case {
    const char* what;
    Result<mcp::ServerAnswer> answer;
    bool ok;
    std::string line, details;
  };
  // A missing name becomes "The MCP server", a missing version is left out, and one tool takes the
  // singular. The 160-byte limit applies to the error alone, not to the prefix in front of it.
  const std::vector<Case> cases = {
      {"answered",
       {{"Quorvex MCP", "1.4.2", std::vector<std::string>(12, "t")}, Error()},
       true,
       "Quorvex MCP 1.4.2 answered with 12 tools",
       ""},
      {"no name, no version, one tool",
       {{"", "", {"t"}}, Error()},
       true,
       "The MCP server answered with 1 tool",
       ""},
      {"no tools", {{"srv", "", {}}, Error()}, true, "srv answered with 0 tools", ""},
      {"failed",
       {{}, Error(stack)},
       false,
       "The MCP server did not start: Error: Cannot find module 'x'",
       "The MCP server did not start: " + stack},
      {"long error",
       {{}, Error(std::string(200, 'e'))},
       false,
       "The MCP server did not start: " + std::string(160, 'e') + kEllipsis,
       "The MCP server did not start: " + std::string(200, 'e')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::Host h;
    FakeOps f;
    f.check = c.answer;
    Workflow wf(f.ops());
    wf.onStart(h);
    wf.onInstall(ui::Selection{{"cursor", "claude"}}, h);
    EXPECT_EQ(h.phase, ui::phaseDone);
    EXPECT_EQ(h.jobs[0].State, ui::jobDone);
    EXPECT_EQ(h.jobs[1].State, ui::jobDone);
    EXPECT_EQ(h.check, c.line);
    EXPECT_EQ(h.checkOK, c.ok);
    EXPECT_EQ(h.checkDetails, c.details);
    EXPECT_EQ(h.hint, "");
    auto log = f.Log();
    auto warm = std::find(log.begin(), log.end(), "Warm");
    ASSERT_NE(warm, log.end());
    EXPECT_EQ(*(warm + 1), "CheckServer") << "right after the prefetch";
  }
}

TEST_F(WorkflowTest, FailedCheckStaysBesideTheErrorWhenEveryAppFails) {
  Start();
  fake.apps["cursor"].installErr = Error("cursor failed");
  fake.check = {{}, Error("the server wrote a line that is not JSON: hello")};
  Workflow(fake.ops()).onInstall(ui::Selection{{"cursor"}}, host);
  EXPECT_EQ(host.phase, ui::phaseError);
  EXPECT_EQ(host.check,
            "The MCP server did not start: the server wrote a line that is not JSON: hello");
  // Held because details() reads several host fields, here err and the check's details, which it
  // joins with a blank line.
  std::lock_guard lock(host.mu);
  EXPECT_EQ(host.details(),
            "cursor failed\n\nThe MCP server did not start: the server wrote a line that is not "
            "JSON: hello");
}

// The real exchange against the stand-in servers, through the workflow: the line the
// completion screen shows for each.
TEST_F(WorkflowTest, StandInServersGiveTheirCompletionLine) {
  struct Case {
    const char* mode;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"good", "Quorvex MCP 1.4.2 answered with 12 tools"},
      {"chatty", "Quorvex MCP 1.4.2 answered with 12 tools"},
      {"crash", "The MCP server did not start: Error: Cannot find module 'quorvex-native'"},
      {"notjson",
       "The MCP server did not start: the server wrote a line that is not JSON: Quorvex MCP "
       "server listening on stdio"},
      {"silent", "The MCP server did not start: the server did not answer initialize within 1 s"},
      {"toolsfail",
       "The MCP server did not start: tools/list failed: database unavailable (code -32603)"},
  };
  testutil::TempDir dir;
  // Keeps the run short. The one-second deadline also appears in the text expected for the
  // "silent" server, so the two must change together.
  mcp::SetCheckTimeoutsForTest(std::chrono::seconds(1), std::chrono::milliseconds(100));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    testutil::ScopedEnv env;
    // The mode travels through the environment because the command is started without arguments.
    env.Set("QX_FAKE_MCP", c.mode);
    env.Set("QX_FAKE_MCP_PID", dir.Join(std::string(c.mode) + ".pid"));
    ui::Host h;
    FakeOps f;
    // Takes the place of the table answer, so the line below comes from a real child process and a
    // real exchange.
    f.checkServer = [](const Progress&) {
      return mcp::CheckCommand(run::Command(QX_FAKE_MCP_SERVER, {}));
    };
    Workflow wf(f.ops());
    wf.onStart(h);
    wf.onInstall(ui::Selection{{"cursor"}}, h);
    EXPECT_EQ(h.phase, ui::phaseDone);
    EXPECT_EQ(h.check, c.line);
  }
  // The timeouts are shared by the whole process and must be put back for later tests. The loop
  // uses EXPECT rather than ASSERT, as a fatal failure would return before this line.
  mcp::SetCheckTimeoutsForTest(mcp::kCheckDeadline, mcp::kExitGrace);
}

TEST(ShortErr, Cases) {
  const std::string a160(160, 'a');
  // "é" is two bytes: 159 'b's and then "é" straddles byte 160.
  const std::string straddle = std::string(159, 'b') + "\u00e9tail";
  // The limit counts bytes, but a character is never split: with 158 one-byte letters before a
  // four-byte one, the cut falls back to 158. A character ending exactly at byte 160 (157 + 3) is
  // kept. The first line is taken before the limit applies.
  const struct {
    const char* what;
    Error in;
    std::string want;
  } cases[] = {
      {"no error", Error(), ""},
      {"empty error", Error(""), ""},
      {"one line", Error("boom"), "boom"},
      {"multi-line", Error("first\nsecond\nthird"), "first"},
      {"line feed at 0 keeps the text whole", Error("\nsecond\nthird"), "\nsecond\nthird"},
      {"exactly 160 bytes", Error(a160), a160},
      {"200 chars on one line", Error(std::string(200, 'x')), std::string(160, 'x') + kEllipsis},
      {"long first line of many", Error(std::string(170, 'y') + "\nz"),
       std::string(160, 'y') + kEllipsis},
      {"two-byte character across the cut", Error(straddle), std::string(159, 'b') + kEllipsis},
      {"three-byte character ending at the cut", Error(std::string(157, 'c') + "\u2026more"),
       std::string(157, 'c') + "\u2026" + kEllipsis},
      {"four-byte character across the cut", Error(std::string(158, 'd') + "\U0001F600"),
       std::string(158, 'd') + kEllipsis},
  };
  for (const auto& c : cases) EXPECT_EQ(shortErr(c.in), c.want) << c.what;
}

// A second Install or Retry click while an installation runs is ignored.
TEST_F(WorkflowTest, OnlyOneInstallationAtATime) {
  Start();
  std::mutex m;
  std::condition_variable cv;
  // Both flags are read and written under m. They make a two-way handshake: entered tells the test
  // that the installation is held, release lets it go on.
  bool entered = false, release = false;
  // Holds the first installation inside its Node.js check; later calls pass straight through,
  // so a missing guard shows as a failure rather than a hang.
  fake.onHas20 = [&] {
    std::unique_lock lock(m);
    if (entered) return;
    entered = true;
    cv.notify_all();
    // Waiting gives up m, so the test can take it to set release; the predicate guards against
    // spurious wakeups.
    cv.wait(lock, [&] { return release; });
  };
  auto hooks = MakeHooks(fake.ops());
  std::thread first([&] { hooks.OnInstall(ui::Selection{{"cursor"}}, host); });
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return entered; });
  }
  // Three entries at this point: two from Start and the installation's Refresh. Has20 is not
  // logged yet, because the hook runs before its entry is added.
  const size_t before = fake.Log().size();
  // Called on the test's own thread, so it has to return at once rather than wait for the first
  // installation, which cannot finish until release is set below.
  hooks.OnInstall(ui::Selection{{"claude"}}, host);
  hooks.OnNodeRetry(host);
  EXPECT_EQ(fake.Log().size(), before) << "the second click reached no operation";
  {
    // Setting the flag under the mutex keeps the wakeup from falling between the waiter's test of
    // the flag and its sleep.
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  // From here on no other thread touches the host, so its fields can be read without locking.
  first.join();
  EXPECT_EQ(host.phase, ui::phaseDone);
  ASSERT_EQ(host.jobs.size(), 1u);
  EXPECT_EQ(host.jobs[0].ID, "cursor");

  // Once it has ended, a new request is accepted.
  fake.onHas20 = nullptr;
  hooks.OnInstall(ui::Selection{{"claude"}}, host);
  ASSERT_EQ(host.jobs.size(), 1u);
  EXPECT_EQ(host.jobs[0].ID, "claude");
}

// The workflow on its own thread while the window thread copies state every frame, as the
// real loop does. Run under TSan to check the locking.
TEST_F(WorkflowTest, WindowReadsStateWhileAnInstallationRuns) {
  Start();
  // Forces the path through Ensure, so that its lines also write to the status while the loop
  // below reads it.
  fake.has20 = {false};
  fake.ensureLines = std::vector<std::string>(50, "node line");
  fake.warmLines = std::vector<std::string>(50, "warm line");
  for (auto& [id, app] : fake.apps) app.lines = std::vector<std::string>(50, id + " line");

  struct Frames : ui::Invalidator {
    // Atomic because the worker's thread requests the frames. This window only counts them and
    // leaves copying the state to the loop, unlike Recorder.
    std::atomic<int> requests{0};
    void Invalidate() override { requests.fetch_add(1); }
  } win;
  auto hooks = MakeHooks(fake.ops());
  std::atomic<bool> done{false};
  std::thread worker([&] {
    hooks.OnInstall(ui::Selection{{"cursor", "codex", "claude", "vscode"}}, host);
    hooks.OnOpenApp("claude", host);
    // Set last, after both handlers have returned, so a reader that sees true also sees their
    // final state.
    done = true;
  });
  host.SetWindow(&win);  // may land while the worker already asks for frames

  int frames = 0;
  std::string lastStatus;
  for (;;) {
    // Read before the state is copied. When it is true, the copy that follows is of the final
    // state, and the loop ends only after that pass.
    bool finished = done.load();
    ui::Phase phase;
    std::vector<std::string> selected;
    ui::BoolMap opened;
    {
      // Everything the frame needs is copied inside this scope, so the worker is not blocked while
      // the loop yields.
      std::lock_guard lock(host.mu);
      phase = host.phase;
      lastStatus = host.status;
      selected = host.selectedIDs();
      opened = ui::copyBoolMap(host.opened);
      for (const auto& j : host.jobs) (void)j.State;
      // The window thread writes as well as reads: toggling a checkbox under the same mutex covers
      // a user clicking during an installation.
      if (!host.rows.empty()) host.rows[0]->check.value = !host.rows[0]->check.value;
    }
    (void)phase;
    ++frames;
    if (finished) break;
    std::this_thread::yield();
  }
  worker.join();
  EXPECT_GT(frames, 0);
  std::lock_guard lock(host.mu);
  EXPECT_EQ(host.phase, ui::phaseDone);
  EXPECT_EQ(host.opened.count("claude"), 1u);
}

// The rows get each found app's state; the removal asks the chosen apps that hold Quorvex to
// quit, removes each, shows each outcome (a failure's first line) and the states afresh.
TEST_F(WorkflowTest, StatesReachTheRowsAndTheRemovalReportsEachApp) {
  fake.apps["cursor"].link = agents::Link::kConnected;
  fake.apps["codex"].link = agents::Link::kConnected;
  fake.apps["codex"].removeErr = Error("codex plugin remove: exit status 1\nmore");
  fake.apps["claude"].link = agents::Link::kRepair;
  fake.apps["vscode"].found = false;
  fake.apps["vscode"].link = agents::Link::kConnected;  // not found: no row state
  Workflow wf(fake.ops());
  wf.onStart(host);
  wf.onStates(host);
  auto links = [&] {
    std::lock_guard lock(host.mu);
    std::vector<ui::LinkState> out;
    for (const auto& r : host.rows) out.push_back(r->link);
    return out;
  };
  EXPECT_EQ(links(), (std::vector<ui::LinkState>{ui::linkConnected, ui::linkConnected,
                                                 ui::linkRepair, ui::linkUnknown}));
  host.openRemove();
  {
    std::lock_guard lock(host.mu);
    ASSERT_EQ(host.removeRows.size(), 3u);
  }
  wf.onRemove(ui::Selection{{"cursor", "codex"}}, host);
  const std::vector<std::string> log = fake.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "Close cursor,codex"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "Remove cursor"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "Remove claude"), log.end());
  {
    std::lock_guard lock(host.mu);
    EXPECT_EQ(host.removeRows[0]->outcome, "Removed");
    EXPECT_FALSE(host.removeRows[0]->failed);
    EXPECT_EQ(host.removeRows[1]->outcome, "codex plugin remove: exit status 1");
    EXPECT_TRUE(host.removeRows[1]->failed);
    EXPECT_FALSE(host.removeRows[2]->done);
    EXPECT_FALSE(host.removing);
  }
  EXPECT_EQ(links(), (std::vector<ui::LinkState>{ui::linkNone, ui::linkConnected, ui::linkRepair,
                                                 ui::linkUnknown}));
}

}  // namespace
}  // namespace quorvex::workflow
