// The window's exit while the real workflow rewrites a large configuration file: whatever the
// moment, the file holds its old or its new content and no temporary file is left beside it.
// And Finish ending the process at once, its steps in the run log, while a hook still runs a
// tool, or even when a step of the end waits for ever. Each exit ends a process of its own:
// this test program started again with QX_EXIT_AT or QX_FINISH set, inheriting the fake
// machine through its environment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cmd/quorvex-setup/e2e_machine.h"
#include "cmd/quorvex-setup/real_ops.h"
#include "cmd/quorvex-setup/workflow.h"
#include "internal/base/env.h"
#include "internal/base/testutil.h"
#include "internal/base/thread.h"
#include "internal/base/utf.h"
#include "internal/run/run.h"
#include "internal/runlog/runlog.h"
#include "internal/toolkit/headless.h"
#include "internal/ui/exit.h"
#include "internal/ui/host.h"
#include "internal/ui/theme.h"
#include "internal/ui/ui_testutil.h"
#include "internal/ui/window.h"

namespace quorvex::workflow {
namespace {

using namespace std::chrono_literals;
using testutil::ReadFile;
using testutil::WriteFile;

// The child's exit status when it ended the process while a temporary file existed.
constexpr int kExitWithTempSeen = 10;

Ops installOps() {
  Ops ops = RealOps();
  ops.Sleep = [](std::chrono::milliseconds) {};
  ops.Close = [](const std::vector<std::string>&) {};  // no app runs here to be asked
  return ops;
}

// The install of Cursor alone, start to end, on the calling thread.
void install() {
  ui::Host h;
  Workflow(installOps()).onInstall(ui::Selection{{"cursor"}}, h);
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(Widen(dir), ec))
    out.push_back(Narrow(e.path().filename().wstring()));
  return out;
}

std::string cursorDir() {
  return env::Get("QX_EXIT_DIR");
}

// The child: the window task ends the process while the installation runs on its own thread,
// after QX_EXIT_AT microseconds, or (when it is "temp") once a temporary file shows beside the
// configuration file, plus a few microseconds more.
TEST(WindowExitChild, InstallsAndExits) {
  const std::string at = env::Get("QX_EXIT_AT");
  if (at.empty()) GTEST_SKIP() << "started by WindowExit only";
  std::atomic<bool> done{false};
  StartDetached([&] {
    install();
    done = true;
  });
  int code = 0;
  if (at.rfind("temp", 0) != 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(std::atoll(at.c_str())));
  } else {
    bool tempSeen = false;
    while (!tempSeen && !done) tempSeen = entries(cursorDir()).size() > 1;
    if (tempSeen) {
      code = kExitWithTempSeen;
      std::this_thread::sleep_for(std::chrono::microseconds(std::atoll(at.c_str() + 4)));
    }
  }
  ui::osExit(code);
}

// A window without a display that presses Finish, as a user would, once a frame shows it.
class FinishingWindow : public toolkit::Window {
 public:
  explicit FinishingWindow(ui::Host& h) : h_(h) {}
  void Invalidate() override { inner_.Invalidate(); }
  void Close() override { inner_.Close(); }
  Error SetClipboard(std::string_view text) override { return inner_.SetClipboard(text); }
  Error Run(const toolkit::FrameFn& frame) override {
    return inner_.Run([&](toolkit::Context& ctx) {
      frame(ctx);
      if (pressed_) return;
      for (const ui::testing::Placed& p :
           ui::testing::WalkedOf(*ctx.ops, toolkit::Ops::Kind::kArea)) {
        if (p.op.tag != &h_.finish) continue;
        const toolkit::RectF r = p.FrameRect();
        const toolkit::PointF at{(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2};
        inner_.Post(toolkit::PointerEvent{toolkit::PointerEvent::Kind::kPress, at, 0});
        inner_.Post(toolkit::PointerEvent{toolkit::PointerEvent::Kind::kRelease, at, 0});
        pressed_ = true;
      }
    });
  }

 private:
  ui::Host& h_;
  toolkit::HeadlessWindow inner_{760, 700, 1};
  bool pressed_ = false;
};

// The child: the completion screen, its Finish pressed while the start hook still waits for a
// tool that never answers. QX_FINISH "hung" adds an OnFinish that never returns: a step of
// the end that waits for ever, as a window system or a driver might.
TEST(FinishChild, EndsTheProcess) {
  const std::string mode = env::Get("QX_FINISH");
  if (mode.empty()) GTEST_SKIP() << "started by Finish only";
  ASSERT_TRUE(runlog::Open(env::Get("QX_FINISH_LOG")).ok());
  auto* h = new ui::Host();
  auto* hooks = new ui::Hooks();
  hooks->OnStart = [](ui::Host& host) {
    host.Ready({ui::Option{"cursor", "Cursor", "", true, true}});
    host.StartInstall({"cursor"});
    // The tool runs before Finish is shown, so Finish comes while it runs.
    run::Cmd tool = run::Command("node", {"--version"});
    const Error started = tool.Start();
    runlog::Line(started ? "the tool did not start: " + started.text() : "the tool runs");
    host.Done({"cursor"});
    tool.Wait();
    runlog::Line("the tool ended");
  };

  if (mode == "hung") {
    hooks->OnFinish = [](const ui::Selection&, ui::Host&) {
      for (;;) std::this_thread::sleep_for(1h);
    };
  }
  auto* win = new FinishingWindow(*h);
  std::promise<ui::Theme> theme;
  theme.set_value(ui::newTheme());
  ui::runAndExit(*win, *h, *hooks, theme.get_future());
}

class WindowExit : public ::testing::Test, public E2EMachine {
 protected:
  // Runs the child with QX_EXIT_AT=at; its exit status, or -1 when it did not run or failed
  // otherwise.
  int exitAt(const std::string& at) {
    env().Set("QX_EXIT_AT", at);
    env().Set("QX_EXIT_DIR", dir_);
    run::Cmd child = run::Command(self(), {"--gtest_filter=WindowExitChild.*"});
    Error err = child.Start();
    if (!err) err = child.Wait();
    env().Unset("QX_EXIT_AT");
    if (!err) return 0;
    if (err.text() == "exit status " + std::to_string(kExitWithTempSeen)) return kExitWithTempSeen;
    ADD_FAILURE() << "the child: " << err.text() << "\n" << child.output();
    return -1;
  }

  static std::string self() { return ::testing::internal::GetArgvs().at(0); }

  const std::string dir_ = home() + "/.cursor";
  const std::string file_ = dir_ + "/mcp.json";
};

TEST_F(WindowExit, DuringAConfigWriteLeavesOldOrNewContentAndNoTemporaryFile) {
  // About 1 MB, so that writing and flushing it takes a while.
  const std::string old = "{\"mcpServers\": {\"big\": {\"args\": [\"" + std::string(1 << 20, 'x') +
                          "\"], \"command\": \"node\"}}}";
  WriteFile(file_, old);
  auto t0 = std::chrono::steady_clock::now();
  install();
  auto runTime = std::chrono::steady_clock::now() - t0;
  const std::string fresh = ReadFile(file_);
  ASSERT_NE(fresh, old);

  constexpr int kSpread = 8;    // exits at evenly spread moments of an installation
  constexpr int kInFlight = 8;  // exits while a temporary file is seen
  int seen = 0;
  for (int round = 0; round < kSpread + kInFlight * 3 && (round < kSpread || seen < kInFlight);
       ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove_all(Widen(dir_));
    WriteFile(file_, old);
    const std::string at =
        round < kSpread ? std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                                             runTime * round / kSpread)
                                             .count())
                        : "temp" + std::to_string(50 * (round % 8));
    const int status = exitAt(at);
    ASSERT_GE(status, 0);
    if (status == kExitWithTempSeen) ++seen;
    std::string now = ReadFile(file_);
    EXPECT_TRUE(now == old || now == fresh) << "partial content, " << now.size() << " bytes";
    EXPECT_EQ(entries(dir_), std::vector<std::string>{"mcp.json"});
  }
  EXPECT_GE(seen, kInFlight) << "too few exits while a temporary file existed";
}

class Finish : public ::testing::Test, public E2EMachine {
 protected:
  struct Ended {
    bool inTime = false;  // ended by itself within the minute
    std::string status;   // "" for 0, else the cause
    std::string log;
  };
  // Runs the child in mode; ends it, failing, when it is still running a minute later.
  Ended finish(const std::string& mode) {
    const std::string log = Join("finish-" + mode + ".log");
    const std::string go = Join("go-" + mode);
    testutil::FakeTool node = testutil::Answering(E2EMachine::log(), "v22.3.0\n");
    node.answers.front().WaitFor(go);
    testutil::WriteFakeTool(bin(), "node", node);
    env().Set("QX_FINISH", mode);
    env().Set("QX_FINISH_LOG", log);
    run::Cmd child = run::Command(self(), {"--gtest_filter=FinishChild.*"});
    child.flags |= run::kCreateNewProcessGroup;
    env().Unset("QX_FINISH");
    Ended e;
    if (Error err = child.Start(); err) {
      ADD_FAILURE() << err.text();
      return e;
    }
    std::mutex mu;
    std::condition_variable cv;
    bool ended = false, killed = false;
    std::thread watchdog([&] {
      std::unique_lock lock(mu);
      if (!cv.wait_for(lock, 60s, [&] { return ended; })) {
        killed = true;
        run::KillTree(child);
      }
    });
    const Error err = child.Wait();
    {
      std::lock_guard lock(mu);
      ended = true;
    }
    cv.notify_all();
    watchdog.join();
    WriteFile(go, "");  // the tool the child left behind may end now
    e.inTime = !killed;
    e.status = err.text();
    e.log = ReadFile(log);
    return e;
  }
  static std::string self() { return ::testing::internal::GetArgvs().at(0); }
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(Finish, EndsTheProcessWhileAHookStillRunsATool) {
  const Ended e = finish("tool");
  ASSERT_TRUE(e.inTime) << "still running a minute after Finish\n" << e.log;
  EXPECT_EQ(e.status, "") << e.log;
  EXPECT_TRUE(Has(e.log, "the tool runs")) << e.log;
  EXPECT_FALSE(Has(e.log, "the tool ended")) << "the end did not wait for the hook\n" << e.log;
  // Each step of the end, in order, with its time.
  size_t at = 0;
  for (const char* step :
       {"exit: Finish", "exit: the window was closed (+", "exit: removing temporary files (+",
        "exit: ending the process with status 0 (+"}) {
    const size_t found = e.log.find(step, at);
    EXPECT_NE(found, std::string::npos) << step << "\n" << e.log;
    if (found != std::string::npos) at = found;
  }
  EXPECT_FALSE(Has(e.log, "not ended within")) << e.log;
}

TEST_F(Finish, AnEndThatWaitsForEverIsCutShort) {
  const Ended e = finish("hung");
  ASSERT_TRUE(e.inTime) << "still running a minute after Finish\n" << e.log;
  EXPECT_EQ(e.status, "") << e.log;
  EXPECT_TRUE(Has(e.log, "exit: Finish")) << e.log;
  EXPECT_TRUE(Has(e.log, "exit: not ended within 3000 ms: ending the process where it stands (+"))
      << e.log;
  EXPECT_FALSE(Has(e.log, "exit: the window was closed")) << e.log;
}

}  // namespace
}  // namespace quorvex::workflow
