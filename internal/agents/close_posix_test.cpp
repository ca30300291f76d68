#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "internal/agents/agents.h"
#include "internal/agents/close.h"
#include "internal/agents/close_internal.h"
#include "internal/base/env.h"
#include "internal/base/testutil.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>

extern char** environ;

namespace quorvex::agents {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A name no real application carries, so the test never closes anything of the developer's.
constexpr const char* kProc = "qxclosetest";

// A started close_test_client, killed if the test leaves it running.
class Client {
 public:
  Client(const std::string& program, const std::string& ready, const std::string& log,
         const std::string& mode = "") {
    std::vector<std::string> argv = {program, ready, log};
    if (!mode.empty()) argv.push_back(mode);
    std::vector<char*> ptrs;
    for (std::string& a : argv) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, ptrs.data(), environ) != 0) pid_ = 0;
  }
  ~Client() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int pid() const { return pid_; }
  // Polls for the exit for up to `limit`; looks once at least, so 0 asks "has it exited?".
  bool ExitsWithin(std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit;; std::this_thread::sleep_for(20ms)) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return true;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
    }
  }

 private:
  pid_t pid_ = 0;
  bool exited_ = false;
};

bool WaitForFile(const std::string& path, Client& c) {
  for (int i = 0; i < 1500; ++i) {  // 30 s: a loaded machine may start slowly
    if (testutil::Exists(path)) return true;
    if (c.ExitsWithin(0ms)) return false;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool NoDisplay() {
  return env::Get("DISPLAY").empty();
}
constexpr const char* kNoDisplay =
    "no X display (DISPLAY is unset); the agents_close_x11 ctest entry runs this under a virtual X "
    "server";

// The test client reached through a link named kProc, so its process carries that name.
std::string AppProgram(const testutil::TempDir& tmp) {
  std::string app = tmp.Join(std::string("app/") + kProc);
  testutil::MakeDirs(tmp.Join("app"));
  fs::create_symlink(QX_CLOSE_TEST_CLIENT, app);
  return app;
}

Spec TestSpec() {
  Spec s;
  s.ID = "test";
  s.LinuxProc = "QXCloseTest";  // matched without regard to letter case
  return s;
}

TEST(ClosePosix, ImagePath) {
  EXPECT_EQ(imagePath(getpid()), fs::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(imagePath(-1), "");
}

TEST(CloseX11, VisibleWindowsOfMatchingProcessesAreAskedToClose) {
  if (NoDisplay()) GTEST_SKIP() << kNoDisplay;
  testutil::TempDir tmp;
  std::string app = AppProgram(tmp);
  // A command-line launcher of the same name: its image lies under .local/bin.
  std::string shim = tmp.Join(std::string("home/.local/bin/") + kProc);
  testutil::MakeDirs(tmp.Join("home/.local/bin"));
  fs::copy_file(QX_CLOSE_TEST_CLIENT, shim);

  Client appProc(app, tmp.Join("app.ready"), tmp.Join("app.log"));
  Client shimProc(shim, tmp.Join("shim.ready"), tmp.Join("shim.log"));
  ASSERT_GT(appProc.pid(), 0);
  ASSERT_GT(shimProc.pid(), 0);
  ASSERT_TRUE(WaitForFile(tmp.Join("app.ready"), appProc)) << "client did not map its window";
  ASSERT_TRUE(WaitForFile(tmp.Join("shim.ready"), shimProc)) << "client did not map its window";

  const Closed c = closeGUI({TestSpec()});
  EXPECT_EQ(c.windows, 1);
  EXPECT_EQ(c.waited, kCloseWait) << "the window's run always gives the whole wait";

  EXPECT_TRUE(appProc.ExitsWithin(30s)) << "the app ignored or never got the close request";
  // Only the mapped window was asked; the unmapped one of the same process was not.
  EXPECT_EQ(testutil::ReadLines(tmp.Join("app.log")), std::vector<std::string>{"visible"});
  EXPECT_FALSE(shimProc.ExitsWithin(0ms)) << "a launcher must be left alone";
  EXPECT_TRUE(testutil::ReadLines(tmp.Join("shim.log")).empty());
}

// The unattended run's wait ends when the app it asked has gone, however long it may wait.
TEST(CloseX11, TheUnattendedWaitEndsWhenTheAskedAppIsGone) {
  if (NoDisplay()) GTEST_SKIP() << kNoDisplay;
  testutil::TempDir tmp;
  Client app(AppProgram(tmp), tmp.Join("ready"), tmp.Join("log"));
  ASSERT_GT(app.pid(), 0);
  ASSERT_TRUE(WaitForFile(tmp.Join("ready"), app)) << "client did not map its window";

  constexpr auto kLimit = std::chrono::minutes(10);
  const Closed c = closeGUI({TestSpec()}, CloseWait::kUntilGone, kLimit);

  EXPECT_EQ(c.windows, 1);
  EXPECT_TRUE(c.gone) << describe(c);
  EXPECT_LT(c.waited, kLimit);
  EXPECT_TRUE(app.ExitsWithin(0ms)) << "the call returned while the app still ran";
}

// Other clients' windows come and go while the call looks at them; each request about a
// window that is gone fails on its own and only that window is skipped.
TEST(CloseX11, WindowsThatVanishDuringTheCallAreSkipped) {
  if (NoDisplay()) GTEST_SKIP() << kNoDisplay;
  for (const char* mode : {"stale", "churn"}) {
    SCOPED_TRACE(mode);
    testutil::TempDir tmp;
    Client app(AppProgram(tmp), tmp.Join("ready"), tmp.Join("log"), mode);
    ASSERT_GT(app.pid(), 0);
    ASSERT_TRUE(WaitForFile(tmp.Join("ready"), app)) << "client did not map its window";

    closeGUI({TestSpec()});

    EXPECT_TRUE(app.ExitsWithin(30s)) << "the app ignored or never got the close request";
    std::vector<std::string> asked = testutil::ReadLines(tmp.Join("log"));
    std::erase(asked, "passing");  // a passing window may or may not be asked
    EXPECT_EQ(asked, std::vector<std::string>{"visible"});
  }
}

std::atomic<int> xErrors{0};
int countXError(Display*, XErrorEvent*) {
  ++xErrors;
  return 0;
}

// In the wizard the window thread talks to the X server through Xlib (SDL) with an error
// handler of its own, which is process-wide: asking apps to quit on another thread must
// never swap it, not even for a moment.
TEST(CloseX11, LeavesTheXlibErrorHandlerOfOtherThreadsAlone) {
  if (NoDisplay()) GTEST_SKIP() << kNoDisplay;
  testutil::TempDir tmp;
  Client app(AppProgram(tmp), tmp.Join("ready"), tmp.Join("log"));
  ASSERT_GT(app.pid(), 0);
  ASSERT_TRUE(WaitForFile(tmp.Join("ready"), app)) << "client did not map its window";

  XInitThreads();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  XErrorHandler before = XSetErrorHandler(countXError);
  std::atomic<bool> stop{false};
  int made = 0;
  std::thread window([&] {
    constexpr Window kNoSuchWindow = 0x1fffffff;
    while (!stop) {
      XMapWindow(d, kNoSuchWindow);
      XSync(d, False);
      ++made;
    }
  });
  closeGUI({TestSpec()});
  stop = true;
  window.join();
  EXPECT_GT(made, 0);
  EXPECT_EQ(xErrors.load(), made) << "errors of the other thread went to another handler";
  XSetErrorHandler(before);
  XCloseDisplay(d);
  EXPECT_TRUE(app.ExitsWithin(30s)) << "the app ignored or never got the close request";
}

}  // namespace
}  // namespace quorvex::agents
