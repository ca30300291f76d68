#include "internal/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "internal/toolkit/headless.h"
#include "internal/ui/ui_testutil.h"

namespace quorvex::ui {
namespace {

namespace tk = toolkit;
using namespace std::chrono_literals;
using Kind = tk::Ops::Kind;
using testing::theme;

// What the hooks were called with, from whichever thread they ran on.
class recorder {
 public:
  void Add(std::string call) {
    // Notified under the lock: a waiter that returns may destroy the recorder at once.
    std::lock_guard lock(mu_);
    calls_.push_back(std::move(call));
    threads_.push_back(std::this_thread::get_id());
    cv_.notify_all();
  }
  bool WaitFor(size_t n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, 20s, [&] { return calls_.size() >= n; });
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }
  std::thread::id Thread(size_t i) {
    std::lock_guard lock(mu_);
    return threads_.at(i);
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> calls_;
  std::vector<std::thread::id> threads_;
};

// The window as frameLoop sees it: only asked to close.
struct spyWindow : tk::Window {
  recorder* rec = nullptr;
  int closes = 0;
  void Invalidate() override {}
  void Close() override {
    ++closes;
    rec->Add("close");
  }
  Error Run(const tk::FrameFn&) override { return {}; }
  Error SetClipboard(std::string_view text) override {
    if (clipboardErr) return clipboardErr;
    clipboard = text;
    return {};
  }
  std::string clipboard;
  Error clipboardErr;
};

std::vector<Option> options() {
  return {
      {"cursor", "Cursor", "https://cursor.example/download", true, true},
      {"codex", "ChatGPT", "https://chatgpt.example/download", false, true},
      {"claude", "Claude", "https://claude.example/download", true, true},
      {"vscode", "VS Code", "", false, true},
  };
}

// Frames of the real loop on a headless window. Each Host clickable also gets a small probe
// area on top of the frame, so a test can click it whether or not a screen shows it; the
// phase rules of the loop decide whether the click counts.
class LoopTest : public ::testing::Test {
 protected:
  LoopTest() {
    spy.rec = &rec;
    hooks.OnStart = [this](Host&) { rec.Add("start"); };
    hooks.OnInstall = [this](const Selection& s, Host&) {
      std::string ids;
      for (const auto& id : s.IDs) ids += (ids.empty() ? "" : ",") + id;
      rec.Add("install:" + ids);
    };
    hooks.OnOpenApp = [this](const std::string& id, Host&) { rec.Add("open:" + id); };
    hooks.OnDownload = [this](const std::string& url, Host&) { rec.Add("download:" + url); };
    hooks.OnFinish = [this](const Selection& s, Host&) {
      rec.Add("finish:" + std::to_string(s.IDs.size()) + ":closes=" + std::to_string(spy.closes));
    };
    hooks.OnRescan = [this](Host&) { rec.Add("rescan"); };
    hooks.OnNodeRetry = [this](Host&) { rec.Add("retry"); };
    hooks.OnNodeSite = [this](Host&) { rec.Add("site"); };
    hooks.OnOpenLog = [this](Host&) { rec.Add("log"); };
    hooks.OnRemove = [this](const Selection& s, Host&) {
      std::string ids;
      for (const auto& id : s.IDs) ids += (ids.empty() ? "" : ",") + id;
      rec.Add("remove:" + ids);
    };
    h.Ready(options());
  }

  void SetPhase(Phase p) {
    std::lock_guard lock(h.mu);
    h.phase = p;
  }

  std::vector<tk::Clickable*> probes() {
    std::vector<tk::Clickable*> out = {
        &h.install,      &h.cancel,      &h.close,       &h.finish,       &h.retryNode,
        &h.nodeSite,     &h.rescan,      &h.licenseLink, &h.licenseClose, &h.licenseX,
        &h.licenseScrim, &h.copyDetails, &h.openLog,     &h.removeLink,   &h.removeConfirm,
        &h.removeCancel, &h.removeScrim};
    for (auto& r : h.rows) {
      out.push_back(&r->download);
      out.push_back(&r->open);
    }
    return out;
  }

  void Frame() {
    if (!loop) loop = std::make_unique<frameLoop>(spy, h, hooks, theme());
    win.Frame([&](tk::Context& ctx) {
      (*loop)(ctx);
      auto ps = probes();
      for (size_t i = 0; i < ps.size(); ++i) {
        tk::ScopedOffset at(*ctx.ops, {int(i) * 12, 680});
        tk::Context c = ctx;
        c.constraints = tk::Constraints::Exact({10, 10});
        ps[i]->Layout(c, tk::Empty);
      }
    });
  }

  // Clicks c's probe and runs the frame that reads the click.
  void Click(tk::Clickable& c) {
    auto ps = probes();
    size_t i = std::find(ps.begin(), ps.end(), &c) - ps.begin();
    ASSERT_LT(i, ps.size());
    win.Click({float(i) * 12 + 5, 685});
    Frame();
  }

  // Gives hooks started by mistake a moment to show up.
  std::vector<std::string> Settled() {
    std::this_thread::sleep_for(100ms);
    return rec.Calls();
  }

  std::string Warned() {
    std::lock_guard lock(h.mu);
    return h.warn;
  }

  recorder rec;
  spyWindow spy;
  tk::HeadlessWindow win{windowOptions(), 1};
  Host h;
  Hooks hooks;
  std::unique_ptr<frameLoop> loop;
};

TEST_F(LoopTest, InstallStartsOnInstallOnceWithTheTickedFoundApps) {
  h.rows[1]->check.value = true;  // ticked but missing: does not count
  h.terms.value = true;
  Frame();
  Click(h.install);
  ASSERT_TRUE(rec.WaitFor(1));
  Frame();
  Frame();
  EXPECT_EQ(Settled(), std::vector<std::string>{"install:cursor,claude"});
  EXPECT_NE(rec.Thread(0), std::this_thread::get_id());
  EXPECT_EQ(Warned(), "");
}

TEST_F(LoopTest, InstallWarnsInsteadOfStarting) {
  struct Case {
    bool ticked[4];
    bool terms;
    const char* warn;
  };
  const Case cases[] = {
      {{true, false, true, false}, false, "Accept the License Agreement to continue"},
      {{false, true, false, true}, true, "Select at least one app"},
      {{false, false, false, false}, false, "Select at least one app"},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < 4; ++i) h.rows[i]->check.value = c.ticked[i];
    h.terms.value = c.terms;
    Frame();
    Click(h.install);
    EXPECT_EQ(Warned(), c.warn);
  }
  EXPECT_TRUE(Settled().empty());
}

TEST_F(LoopTest, ClicksCountOnlyInThePhaseThatShowsTheirButton) {
  h.terms.value = true;
  SetPhase(phaseNode);
  Frame();
  for (tk::Clickable* c : {&h.install, &h.cancel, &h.close, &h.finish, &h.rescan, &h.licenseLink,
                           &h.rows[1]->download})
    Click(*c);
  SetPhase(phaseSelect);
  Frame();
  SetPhase(phaseError);
  Click(h.retryNode);
  Click(h.nodeSite);
  SetPhase(phaseSelect);
  Frame();
  Frame();
  EXPECT_TRUE(Settled().empty());
  EXPECT_EQ(spy.closes, 0);
  std::lock_guard lock(h.mu);
  EXPECT_FALSE(h.licenseOpen);
  EXPECT_EQ(h.warn, "");
}

TEST_F(LoopTest, TheOpenLicenceStopsTheSelectionControlsAndItsBackdropClosesIt) {
  h.terms.value = true;
  Frame();
  Click(h.licenseLink);
  {
    std::lock_guard lock(h.mu);
    ASSERT_TRUE(h.licenseOpen);
  }
  for (tk::Clickable* c : {&h.install, &h.cancel, &h.rescan, &h.rows[1]->download}) Click(*c);
  EXPECT_TRUE(Settled().empty());
  EXPECT_EQ(spy.closes, 0);
  Click(h.licenseScrim);
  std::lock_guard lock(h.mu);
  EXPECT_FALSE(h.licenseOpen);
}

// "Remove Quorvex" opens the dialog of the apps that hold Quorvex, all ticked; its "Remove"
// starts OnRemove once with the ticked ones; it cannot be closed while the removal runs.
TEST_F(LoopTest, TheRemovalDialogStartsOnRemoveWithTheTickedApps) {
  Frame();
  Click(h.removeLink);
  {
    std::lock_guard lock(h.mu);
    EXPECT_FALSE(h.removeOpen) << "no app holds Quorvex";
  }
  h.SetLink("cursor", linkConnected);
  h.SetLink("claude", linkRepair);
  h.SetLink("vscode", linkNone);
  h.terms.value = true;
  Frame();
  Click(h.removeLink);
  {
    std::lock_guard lock(h.mu);
    ASSERT_TRUE(h.removeOpen);
    ASSERT_EQ(h.removeRows.size(), 2u);
    EXPECT_EQ(h.removeRows[0]->ID, "cursor");
    EXPECT_EQ(h.removeRows[1]->ID, "claude");
    EXPECT_TRUE(h.removeRows[0]->check.value && h.removeRows[1]->check.value);
    h.removeRows[1]->check.value = false;
  }
  for (tk::Clickable* c : {&h.install, &h.cancel, &h.rescan, &h.licenseLink}) Click(*c);
  EXPECT_TRUE(Settled().empty()) << "the selection screen waits behind the dialog";
  EXPECT_EQ(spy.closes, 0);
  Click(h.removeConfirm);
  ASSERT_TRUE(rec.WaitFor(1));
  Click(h.removeConfirm);
  Click(h.removeCancel);
  EXPECT_EQ(Settled(), std::vector<std::string>{"remove:cursor"});
  {
    std::lock_guard lock(h.mu);
    EXPECT_TRUE(h.removeOpen) << "open while the removal runs";
  }
  h.SetRemoved("cursor", true, "");
  h.SetLink("cursor", linkNone);
  h.RemoveFinished();
  Frame();
  {
    std::lock_guard lock(h.mu);
    EXPECT_EQ(h.removeRows[0]->outcome, "Removed");
    EXPECT_FALSE(h.removing);
  }
  Click(h.removeScrim);
  std::lock_guard lock(h.mu);
  EXPECT_FALSE(h.removeOpen);
  EXPECT_TRUE(h.removeRows.empty());
}

TEST_F(LoopTest, EitherCloseControlOfTheLicenceClosesIt) {
  for (tk::Clickable* c : {&h.licenseClose, &h.licenseX}) {
    h.openLicense();
    Frame();
    Click(*c);
    std::lock_guard lock(h.mu);
    EXPECT_FALSE(h.licenseOpen);
  }
}

TEST_F(LoopTest, SelectionButtonsStartTheirHooks) {
  Frame();
  Click(h.rescan);
  Click(h.rows[0]->download);  // found: offers no download
  Click(h.rows[1]->download);
  Click(h.rows[3]->download);  // missing without a page
  ASSERT_TRUE(rec.WaitFor(2));
  auto calls = Settled();
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls,
            (std::vector<std::string>{"download:https://chatgpt.example/download", "rescan"}));
}

TEST_F(LoopTest, NodeButtonsStartTheirHooks) {
  SetPhase(phaseNode);
  Frame();
  Click(h.retryNode);
  Click(h.nodeSite);
  ASSERT_TRUE(rec.WaitFor(2));
  auto calls = Settled();
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"retry", "site"}));
}

// "Open log folder" counts on the error and Node.js screens only.
TEST_F(LoopTest, OpenLogFolderOnTheErrorScreens) {
  for (Phase p : {phaseSelect, phaseInstall, phaseDone}) {
    SetPhase(p);
    Frame();
    Click(h.openLog);
  }
  EXPECT_TRUE(Settled().empty());
  for (Phase p : {phaseError, phaseNode}) {
    SetPhase(p);
    Frame();
    Click(h.openLog);
  }
  ASSERT_TRUE(rec.WaitFor(2));
  EXPECT_EQ(Settled(), (std::vector<std::string>{"log", "log"}));
}

TEST_F(LoopTest, OpenCountsOnlyForOpenableAppsInReopen) {
  h.Done({"cursor"});
  Frame();
  Click(h.rows[2]->open);  // claude: not in reopen
  Click(h.rows[0]->open);
  ASSERT_TRUE(rec.WaitFor(1));
  EXPECT_EQ(Settled(), std::vector<std::string>{"open:cursor"});
}

TEST_F(LoopTest, CancelAndCloseAskTheWindowToClose) {
  Frame();
  Click(h.close);  // the error screen's button, not on this screen
  EXPECT_EQ(spy.closes, 0);
  Click(h.cancel);
  EXPECT_EQ(spy.closes, 1);
  SetPhase(phaseError);
  Frame();
  Click(h.cancel);
  EXPECT_EQ(spy.closes, 1);
  Click(h.close);
  EXPECT_EQ(spy.closes, 2);
}

TEST_F(LoopTest, FinishCallsOnFinishOnTheWindowThreadBeforeClosing) {
  h.Done({"cursor", "claude"});
  Frame();
  Click(h.finish);
  // Both ran within the frame, in this order, on this thread.
  EXPECT_EQ(rec.Calls(), (std::vector<std::string>{"finish:2:closes=0", "close"}));
  EXPECT_EQ(rec.Thread(0), std::this_thread::get_id());
}

// "Copy details" puts the whole text on the clipboard, never the shortened one, and only on
// the screens that show it.
TEST_F(LoopTest, CopyDetailsPutsTheWholeTextOnTheClipboard) {
  const std::string whole = "The MCP server did not start: Error: boom\n    at main (x.js:1:1)";
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"selection screen", [] {}, ""},
      {"completion with a failed check",
       [&] {
         h.SetServerCheck(false, "The MCP server did not start: Error: boom", whole);
         h.Done({"cursor"});
       },
       whole},
      {"error screen", [&] { h.Fail(Error("first line\nsecond line")); },
       "first line\nsecond line\n\n" + whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    Frame();
    Click(h.copyDetails);
    EXPECT_EQ(spy.clipboard, c.want);
    EXPECT_EQ(h.copied, c.want);
  }
  // A clipboard that refuses leaves the control as it was.
  spy.clipboard.clear();
  h.copied.clear();
  spy.clipboardErr = Error("clipboard busy");
  Click(h.copyDetails);
  EXPECT_EQ(h.copied, "");
}

TEST_F(LoopTest, FinishWithoutOnFinishStillCloses) {
  hooks.OnFinish = nullptr;
  h.Done({"cursor"});
  Frame();
  Click(h.finish);
  EXPECT_EQ(spy.closes, 1);
}

TEST_F(LoopTest, AbsentHooksMakeTheirClicksDoNothing) {
  hooks = Hooks{};
  h.terms.value = true;
  Frame();
  for (tk::Clickable* c : {&h.install, &h.rescan, &h.rows[1]->download}) Click(*c);
  SetPhase(phaseNode);
  Frame();
  Click(h.retryNode);
  Click(h.nodeSite);
  EXPECT_TRUE(Settled().empty());
}

// The stepper's markers in the frame: done ones count up to the current step.
int drawnStep(const tk::Ops& ops, int& active) {
  int done = 0, markers = 0;
  active = 0;
  for (auto& p : testing::WalkedOf(ops, Kind::kFillRRect)) {
    if (markers == 3) break;
    if (p.op.rect.Dx() != 22 || p.op.rect.Dy() != 22) continue;
    ++markers;
    if (p.op.color == stepDone) ++done;
    if (p.op.color == accent) active = markers;
  }
  return done + 1;
}

TEST_F(LoopTest, TheStepperFollowsThePhase) {
  struct Case {
    Phase phase;
    bool jobs;
    int step;
  };
  const Case cases[] = {
      {phaseScanning, false, 1}, {phaseSelect, false, 1}, {phaseNode, false, 2},
      {phaseInstall, true, 3},   {phaseDone, true, 4},    {phaseError, true, 3},
      {phaseError, false, 1},    {Phase(17), false, 1},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard lock(h.mu);
      h.phase = c.phase;
      h.jobs.clear();
      if (c.jobs) h.jobs.push_back({"cursor", "Cursor", jobFailed});
    }
    Frame();
    int active = 0;
    EXPECT_EQ(drawnStep(win.ops(), active), c.step) << c.phase;
    EXPECT_EQ(active, c.step == 4 ? 0 : c.step) << c.phase;
    EXPECT_EQ(stepFor(c.phase, c.jobs), c.step);
  }
}

TEST(Window, TitleAndSizes) {
  tk::WindowOptions o = windowOptions();
  EXPECT_EQ(o.title, "Quorvex Setup");
  EXPECT_EQ(o.widthDp, 760);
  EXPECT_EQ(o.heightDp, 700);
  EXPECT_EQ(o.minWidthDp, 640);
  EXPECT_EQ(o.minHeightDp, 600);
  tk::HeadlessWindow win(o, 1.5);
  win.Frame([](tk::Context& ctx) { fill(ctx, pageBg); });
  EXPECT_EQ(win.surface().width(), 1140);
  EXPECT_EQ(win.surface().height(), 1050);
}

// The loop runs as the window's event loop and ends with the destroy event's error.
TEST(Window, LoopEndsWithTheDestroyEvent) {
  for (bool failing : {false, true}) {
    Host h;
    Hooks hooks;
    tk::HeadlessWindow win(windowOptions(), 1);
    Error err(failing ? "" : "not run");
    std::thread t([&] { err = loop(win, h, hooks); });
    ASSERT_TRUE(win.WaitFrames(1, 20s));
    if (failing) {
      win.Destroy(Error("display connection lost"));
    } else {
      win.Close();
    }
    t.join();
    if (failing) {
      EXPECT_EQ(err.text(), "display connection lost");
    } else {
      EXPECT_FALSE(err) << err.text();
    }
  }
}

// Run makes the theme on another thread while the window opens: the first frame waits for
// it, and draws with it.
TEST(Window, TheFirstFrameWaitsForATheme) {
  Host h;
  Hooks hooks;
  tk::HeadlessWindow win(windowOptions(), 1);
  std::promise<Theme> theme;
  Error err("not run");
  std::thread t([&, f = theme.get_future()]() mutable { err = loop(win, h, hooks, std::move(f)); });
  EXPECT_FALSE(win.WaitFrames(1, 300ms));
  theme.set_value(newTheme());
  ASSERT_TRUE(win.WaitFrames(1, 20s));
  win.Close();
  t.join();
  EXPECT_FALSE(err) << err.text();
  // Labels without a shaper draw nothing: the text shows the theme handed over was used.
  struct textCounter : tk::OpVisitor {
    void Visit(const tk::Ops::Op& op, const tk::Affine&) override {
      texts += op.kind == tk::Ops::Kind::kText;
    }
    int texts = 0;
  } counter;
  tk::Walk(win.ops(), counter);
  EXPECT_GT(counter.texts, 0);
}

}  // namespace
}  // namespace quorvex::ui
