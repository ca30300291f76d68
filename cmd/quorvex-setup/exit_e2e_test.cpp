// The window's exit while the real workflow rewrites a large configuration file: whatever the
// moment, the file holds its old or its new content and no temporary file is left beside it.
// Each exit ends a process of its own: this test program started again with QX_EXIT_AT set,
// inheriting the fake machine through its environment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cmd/quorvex-setup/e2e_machine.h"
#include "cmd/quorvex-setup/real_ops.h"
#include "cmd/quorvex-setup/workflow.h"
#include "internal/base/env.h"
#include "internal/base/testutil.h"
#include "internal/base/utf.h"
#include "internal/run/run.h"
#include "internal/ui/exit.h"
#include "internal/ui/host.h"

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
  std::thread([&] {
    install();
    done = true;
  }).detach();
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

}  // namespace
}  // namespace quorvex::workflow
