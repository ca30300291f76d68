// The whole wizard in-process: the real event loop on a headless window, the real workflow
// over the real packages, and a machine of its own (temp home and profile folders, fake
// node, npx, npm, git, claude and codex alone on PATH, a desktop of its own for the apps'
// deep links). The test clicks widgets where the last drawn frame put them, found by the
// widget state that owns each area, so it follows the layout instead of guessing pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "cmd/quorvex-setup/e2e_machine.h"
#include "cmd/quorvex-setup/real_ops.h"
#include "cmd/quorvex-setup/workflow.h"
#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"
#include "internal/base/thread.h"
#include "internal/pathx/pathx.h"
#include "internal/toolkit/headless.h"
#include "internal/ui/host.h"
#include "internal/ui/ui_testutil.h"
#include "internal/ui/window.h"

namespace quorvex {
namespace {

namespace tk = toolkit;
using namespace std::chrono_literals;
using testutil::ReadLines;
using Lines = std::vector<std::string>;

constexpr auto kWait = 60s;  // generous: a loaded machine may be slow, never this slow

// What one drawn frame showed: its texts and its input areas by owner, in window pixels.
struct shot {
  int index = 0;
  Lines texts;
  std::vector<std::pair<const void*, tk::RectF>> areas;

  bool Shows(const std::string& s) const {
    return std::find(texts.begin(), texts.end(), s) != texts.end();
  }
  bool ShowsPrefix(const std::string& p) const {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const auto& t) { return t.rfind(p, 0) == 0; });
  }
  int Count(const std::string& s) const { return int(std::count(texts.begin(), texts.end(), s)); }
  const tk::RectF* Area(const void* tag) const {
    for (const auto& [t, r] : areas)
      if (t == tag) return &r;
    return nullptr;
  }
};

// A window that runs the real loop's frames on a headless window and keeps what each frame
// drew, so the test can wait for screens and click widgets by owner. Clicks are fed to the
// input router at the start of a frame, against the areas of the frame before, exactly where
// the window would feed them between frames; so each click is known to be seen by one frame.
class probeWindow : public tk::Window, public ui::Invalidator {
 public:
  probeWindow() : win_(ui::windowOptions(), 1) {}

  void Invalidate() override { win_.Invalidate(); }
  void Close() override { win_.Close(); }
  Error SetClipboard(std::string_view text) override { return win_.SetClipboard(text); }
  std::string clipboard() const { return win_.clipboard(); }
  Error Run(const tk::FrameFn& frame) override {
    return win_.Run([&](tk::Context& ctx) {
      int index;
      std::vector<std::pair<int, const void*>> clicks;
      std::vector<std::pair<const void*, tk::RectF>> areas;
      {
        std::lock_guard lock(mu_);
        index = ++started_;
        clicks.swap(pending_);
        if (!shots_.empty()) areas = shots_.back().areas;
      }
      for (const auto& [id, tag] : clicks) {
        bool fed = false;
        for (const auto& [t, r] : areas) {
          if (t != tag) continue;
          const tk::PointF p{(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2};
          ctx.input->Pointer({tk::PointerEvent::Kind::kMove, p, 0});
          ctx.input->Pointer({tk::PointerEvent::Kind::kPress, p, 0});
          ctx.input->Pointer({tk::PointerEvent::Kind::kRelease, p, 0});
          fed = true;
          break;
        }
        std::lock_guard lock(mu_);
        fed_[id] = fed ? index : -1;
      }
      frame(ctx);
      keep(index, *ctx.ops);
    });
  }

  // Waits for a frame from `since` on that satisfies pred; gives it, or nothing on time-out.
  std::optional<shot> WaitFor(const std::function<bool(const shot&)>& pred, int since = 0) {
    std::unique_lock lock(mu_);
    std::optional<shot> found;
    cv_.wait_for(lock, kWait, [&] {
      for (const shot& s : shots_) {
        if (s.index >= since && pred(s)) {
          found = s;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  std::optional<shot> WaitText(const std::string& text, int since = 0) {
    return WaitFor([&](const shot& s) { return s.Shows(text); }, since);
  }

  // Waits until a frame begun after this call has been drawn: the state of the moment is on
  // screen. This is the workflow's pause in tests: as long as it takes to show, no longer.
  void WaitDrawn() {
    std::unique_lock lock(mu_);
    const int after = started_;
    lock.unlock();
    win_.Invalidate();  // a frame may be under way already; this asks for one more after it
    lock.lock();
    cv_.wait_for(lock, kWait, [&] { return !shots_.empty() && shots_.back().index > after; });
  }

  int Frames() {
    std::lock_guard lock(mu_);
    return started_;
  }

  // Clicks the middle of the area owned by tag once a frame shows it, and waits until the
  // frame that took the click has been drawn. False when no frame showed the area in time.
  bool Click(const void* tag) {
    if (!WaitFor([&](const shot& f) { return f.Area(tag) != nullptr; }, Frames())) return false;
    std::unique_lock lock(mu_);
    const int id = ++clicks_;
    pending_.emplace_back(id, tag);
    lock.unlock();
    win_.Invalidate();
    lock.lock();
    const bool done = cv_.wait_for(lock, kWait, [&] {
      auto it = fed_.find(id);
      return it != fed_.end() && (it->second < 0 || shots_.back().index >= it->second);
    });
    return done && fed_[id] > 0;
  }

 private:
  void keep(int index, const tk::Ops& ops) {
    shot s;
    s.index = index;
    for (const auto& p : ui::testing::Walked(ops)) {
      if (p.op.kind == tk::Ops::Kind::kText) s.texts.push_back(ui::testing::TextOf(ops, p.op));
      if (p.op.kind == tk::Ops::Kind::kArea) s.areas.emplace_back(p.op.tag, p.FrameRect());
    }
    {
      std::lock_guard lock(mu_);
      shots_.push_back(std::move(s));
    }
    cv_.notify_all();
  }

  tk::HeadlessWindow win_;
  std::mutex mu_;
  std::condition_variable cv_;
  int started_ = 0, clicks_ = 0;
  std::vector<shot> shots_;
  std::vector<std::pair<int, const void*>> pending_;
  std::map<int, int> fed_;  // click id -> the frame that took it, -1 when its area was gone
};

// Counts the hooks running on their own threads, so the test ends only after they have.
class hookTracker {
 public:
  template <typename F>
  F Wrap(F f) {
    if (!f) return f;
    return [this, f](auto&&... args) {
      {
        std::lock_guard lock(mu_);
        ++running_;
      }
      f(args...);
      {
        std::lock_guard lock(mu_);
        --running_;
      }
      cv_.notify_all();
    };
  }
  bool WaitIdle() {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, kWait, [&] { return running_ == 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int running_ = 0;
};

class GuiEndToEnd : public ::testing::Test, public workflow::E2EMachine {
 protected:
  void SetUp() override {
    // Deep links of the apps have handlers; web pages have none.
    for (const char* scheme : {"cursor", "claude", "vscode"})
      opener().Handler(scheme, "/opt/" + std::string(scheme) + "/app %u");
  }

  void TearDown() override {
    if (loop_.joinable()) {
      probe_.Close();
      loop_.join();
    }
    tracker_.WaitIdle();
    h_.SetWindow(nullptr);
  }

  // Starts the wizard as the entry does: the window, OnStart on its own thread, the loop.
  // gate, when given, holds the prefetch back until it is ready.
  void Start(std::shared_future<void> gate = {}) {
    workflow::Ops ops = workflow::RealOps();
    ops.Sleep = [this](std::chrono::milliseconds) { probe_.WaitDrawn(); };
    if (gate.valid()) {
      ops.Warm = [gate, warm = ops.Warm](const workflow::Progress& p) {
        gate.wait_for(kWait);
        return warm(p);
      };
    }
    ui::Hooks real = workflow::MakeHooks(ops);
    hooks_.OnStart = tracker_.Wrap(real.OnStart);
    hooks_.OnInstall = tracker_.Wrap(real.OnInstall);
    hooks_.OnOpenApp = tracker_.Wrap(real.OnOpenApp);
    hooks_.OnDownload = tracker_.Wrap(real.OnDownload);
    hooks_.OnRescan = tracker_.Wrap(real.OnRescan);
    hooks_.OnNodeRetry = tracker_.Wrap(real.OnNodeRetry);
    hooks_.OnNodeSite = tracker_.Wrap(real.OnNodeSite);
    h_.SetWindow(&probe_);
    loop_ = std::thread([this] { loopErr_ = ui::loop(probe_, h_, hooks_); });
    StartDetached([f = hooks_.OnStart, &h = h_] { f(h); });
  }

  // Clicks Finish and waits for the loop to end; true when it ended without an error.
  bool Finish() {
    if (!probe_.Click(&h_.finish)) return false;
    loop_.join();
    return loopErr_.ok();
  }

  ui::Phase Phase() {
    std::lock_guard lock(h_.mu);
    return h_.phase;
  }
  bool WaitPhase(ui::Phase p) {
    for (auto end = std::chrono::steady_clock::now() + kWait;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(5ms)) {
      if (Phase() == p) return true;
    }
    return false;
  }
  // The row of an application; the test fails at once when there is none.
  ui::row& Row(const std::string& id) {
    std::lock_guard lock(h_.mu);
    for (const auto& r : h_.rows)
      if (r->opt.ID == id) return *r;
    ADD_FAILURE() << "no row " << id;
    std::abort();
  }
  Lines JobIDs() {
    std::lock_guard lock(h_.mu);
    Lines ids;
    for (const auto& j : h_.jobs) ids.push_back(j.ID);
    return ids;
  }
  // Ticks the terms after reading and closing the licence.
  void AcceptLicence() {
    ASSERT_TRUE(probe_.Click(&h_.licenseLink));
    ASSERT_TRUE(probe_.Click(&h_.licenseClose));
    ASSERT_TRUE(probe_.WaitFor([&](const shot& s) { return s.Area(&h_.licenseClose) == nullptr; },
                               probe_.Frames()));
    ASSERT_TRUE(probe_.Click(&h_.terms.click));
  }
  Lines WaitLog(const std::function<bool(const Lines&)>& done) {
    for (auto end = std::chrono::steady_clock::now() + kWait;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(20ms)) {
      if (done(ReadLines(log()))) break;
    }
    return ReadLines(log());
  }

  hookTracker tracker_;
  probeWindow probe_;
  ui::Host h_;
  ui::Hooks hooks_;
  std::thread loop_;
  Error loopErr_;
};

bool startsWith(const Lines& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const auto& l) { return l.rfind(prefix, 0) == 0; });
}

// A UTF-8 path for std::filesystem (a plain std::string is read in the ANSI code page on
// Windows).
std::filesystem::path U8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

TEST_F(GuiEndToEnd, InstallThreeAppsOpenEachAndFinish) {
  // The prefetch waits for the test, so the progress screen can be seen with its three jobs.
  std::promise<void> go;
  Start(go.get_future().share());
  ASSERT_TRUE(WaitPhase(ui::phaseSelect));

  ASSERT_TRUE(probe_.Click(&Row("codex").check.click));  // untick: three apps remain
  AcceptLicence();
  ASSERT_TRUE(probe_.Click(&h_.install));

  EXPECT_TRUE(probe_.WaitFor(
      [](const shot& s) { return s.Shows("Node.js detected") && s.Shows("Detected"); }));
  auto progress = probe_.WaitFor([](const shot& s) {
    return s.Shows("8%") && s.Shows("Downloading MCP package\u2026") && s.Count("Queued") == 3;
  });
  ASSERT_TRUE(progress);
  for (const char* name : {"Cursor", "Claude", "VS Code"}) EXPECT_TRUE(progress->Shows(name));
  EXPECT_FALSE(progress->Shows("ChatGPT"));
  go.set_value();

  ASSERT_TRUE(WaitPhase(ui::phaseDone));
  EXPECT_EQ(JobIDs(), (Lines{"cursor", "claude", "vscode"}));
  auto done = probe_.WaitText(
      "MCP was added to Cursor, Claude, VS Code. Open a new chat so tools load. Reload the app "
      "if it was opened.");
  ASSERT_TRUE(done);
  EXPECT_EQ(done->Count("Open"), 3);
  // The stand-in server started as the apps start it answered, and nothing is there to copy.
  EXPECT_TRUE(done->Shows("Quorvex MCP 1.4.2 answered with 12 tools"));
  EXPECT_FALSE(done->Shows("Copy details"));

  std::filesystem::remove(U8(log()));
  int opened = 0;
  for (const char* id : {"cursor", "vscode", "claude"}) {
    ASSERT_TRUE(probe_.Click(&Row(id).open)) << id;
    ++opened;
    ASSERT_TRUE(probe_.WaitFor([&](const shot& s) { return s.Count("Opened") == opened; })) << id;
  }
  tracker_.WaitIdle();
  // Claude was opened last, so its hint is the one on screen.
  EXPECT_TRUE(probe_.WaitText("Opened Claude. Start a new chat so MCP tools load."));
  const Lines links = WaitLog([](const Lines& l) { return l.size() >= 3; });
  EXPECT_TRUE(
      startsWith(links, opener().Opened("cursor://anysphere.cursor-deeplink/prompt?text=")));
  EXPECT_TRUE(startsWith(links, opener().Opened("claude://code/new?q=")));
  EXPECT_TRUE(startsWith(links, opener().Opened("vscode://GitHub.Copilot-Chat/chat?prompt=")));
  EXPECT_TRUE(testutil::Exists(Join("env-HOME/.cursor/mcp.json")));
  EXPECT_TRUE(testutil::Exists(Join("env-APPDATA/Code/User/mcp.json")));

  EXPECT_TRUE(Finish());
}

// A server that dies at start: the apps are configured, the completion screen says why in
// one line, and "Copy details" puts everything the server wrote on the clipboard.
TEST_F(GuiEndToEnd, FailedServerCheckIsShownAndItsWholeErrorCopied) {
  env().Set("QX_FAKE_MCP", "crash");
  Start();
  ASSERT_TRUE(WaitPhase(ui::phaseSelect));
  ASSERT_TRUE(probe_.Click(&Row("codex").check.click));
  ASSERT_TRUE(probe_.Click(&Row("claude").check.click));
  AcceptLicence();
  ASSERT_TRUE(probe_.Click(&h_.install));
  ASSERT_TRUE(WaitPhase(ui::phaseDone));
  const std::string line =
      "The MCP server did not start: Error: Cannot find module 'quorvex-native'";
  auto done = probe_.WaitText(line);
  ASSERT_TRUE(done);
  EXPECT_TRUE(done->Shows("Copy details"));
  EXPECT_FALSE(done->Shows("Copied"));
  EXPECT_TRUE(testutil::Exists(Join("env-HOME/.cursor/mcp.json")));
  EXPECT_TRUE(testutil::Exists(Join("env-APPDATA/Code/User/mcp.json")));
  EXPECT_EQ(probe_.clipboard(), "");

  const int since = probe_.Frames();
  ASSERT_TRUE(probe_.Click(&h_.copyDetails));
  auto copied = probe_.WaitText("Copied", since);
  ASSERT_TRUE(copied);
  EXPECT_FALSE(copied->Shows("Copy details"));
  EXPECT_TRUE(copied->Shows(line));
  const std::string clip = probe_.clipboard();
  EXPECT_EQ(clip.rfind(line, 0), 0u) << clip;
  EXPECT_NE(clip.find("at Module._resolve (node:1:1)"), std::string::npos) << clip;

  EXPECT_TRUE(Finish());
}

TEST_F(GuiEndToEnd, NodeFailureShowsTheSiteErrorAndRetryResumes) {
  // No node, and no winget: the automatic install fails.
  std::filesystem::remove(U8(pathx::LookPath("node").value));
  Start();
  ASSERT_TRUE(WaitPhase(ui::phaseSelect));
  ASSERT_TRUE(probe_.Click(&Row("codex").check.click));
  ASSERT_TRUE(probe_.Click(&Row("claude").check.click));
  AcceptLicence();
  ASSERT_TRUE(probe_.Click(&h_.install));
  ASSERT_TRUE(probe_.WaitText("Node.js installation failed"));

  // The download page cannot be opened (no browser): the screen says so.
  ASSERT_TRUE(probe_.Click(&h_.nodeSite));
  const std::string why = "open https://nodejs.org/en/download: no application is associated";
  ASSERT_TRUE(probe_.WaitText(why));

  // A retry with Node.js still missing shows the check, then the failure without the old error.
  int since = probe_.Frames();
  ASSERT_TRUE(probe_.Click(&h_.retryNode));
  auto checking = probe_.WaitFor(
      [](const shot& s) { return s.Shows("50%") && s.Shows("Checking Node.js\u2026"); }, since);
  ASSERT_TRUE(checking);
  auto again = probe_.WaitText("Node.js installation failed", checking->index);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->ShowsPrefix("open https://"));
  EXPECT_FALSE(testutil::Exists(Join("env-HOME/.cursor/mcp.json"))) << "nothing touched yet";

  // The user installs Node.js by hand and retries: the interrupted installation resumes.
  testutil::WriteFakeTool(bin(), "node", testutil::Answering(log(), "v20.0.0\n"));
  ASSERT_TRUE(tracker_.WaitIdle());  // the last retry has ended; a click during it is ignored
  since = probe_.Frames();
  ASSERT_TRUE(probe_.Click(&h_.retryNode));
  EXPECT_TRUE(probe_.WaitText("Node.js detected", since));
  ASSERT_TRUE(WaitPhase(ui::phaseDone));
  EXPECT_EQ(JobIDs(), (Lines{"cursor", "vscode"}));
  EXPECT_TRUE(probe_.WaitText(
      "MCP was added to Cursor, VS Code. Open a new chat so tools load. Reload the app if it "
      "was opened."));
  EXPECT_TRUE(testutil::Exists(Join("env-HOME/.cursor/mcp.json")));
  EXPECT_TRUE(Finish());
}

}  // namespace
}  // namespace quorvex
