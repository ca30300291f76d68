// The window's exit while the real workflow rewrites a large configuration file: whatever the
// moment, the file holds its old or its new content and no temporary file is left beside it.
// Each exit runs in a child process of its own (a forked gtest death test).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cmd/quorvex-setup/e2e_machine.h"
#include "cmd/quorvex-setup/real_ops.h"
#include "cmd/quorvex-setup/workflow.h"
#include "internal/base/testutil.h"
#include "internal/ui/exit.h"
#include "internal/ui/host.h"

namespace quorvex::workflow {
namespace {

using namespace std::chrono_literals;
using testutil::Exists;
using testutil::ReadFile;
using testutil::WriteFile;

class WindowExit : public ::testing::Test, public E2EMachine {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    ops_ = RealOps();
    ops_.Sleep = [](std::chrono::milliseconds) {};
    ops_.Close = [](const std::vector<std::string>&) {};  // no app runs here to be asked
  }

  // The install of Cursor alone, start to end, on the calling thread.
  void install() {
    ui::Host h;
    Workflow(ops_).onInstall(ui::Selection{{"cursor"}}, h);
  }

  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      out.push_back(e.path().filename());
    return out;
  }

  Ops ops_;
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

  const std::string seenMark = Join("seen");
  constexpr int kSpread = 8;    // exits at evenly spread moments of an installation
  constexpr int kInFlight = 8;  // exits while a temporary file is seen
  int seen = 0;
  for (int round = 0; round < kSpread + kInFlight * 3 && (round < kSpread || seen < kInFlight);
       ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove_all(dir_);
    std::filesystem::remove(seenMark);
    WriteFile(file_, old);
    const bool spread = round < kSpread;
    EXPECT_EXIT(
        {
          // The window task ends the process while the installation runs on its own thread.
          std::atomic<bool> done{false};
          std::thread([&] {
            install();
            done = true;
          }).detach();
          if (spread) {
            std::this_thread::sleep_for(runTime * round / kSpread);
          } else {
            bool tempSeen = false;
            while (!tempSeen && !done) tempSeen = entries().size() > 1;
            if (tempSeen) {
              WriteFile(seenMark, "");
              std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 8)));
            }
          }
          ui::osExit(0);
        },
        ::testing::ExitedWithCode(0), "");
    if (Exists(seenMark)) ++seen;
    std::string now = ReadFile(file_);
    EXPECT_TRUE(now == old || now == fresh) << "partial content, " << now.size() << " bytes";
    EXPECT_EQ(entries(), std::vector<std::string>{"mcp.json"});
  }
  EXPECT_GE(seen, kInFlight) << "too few exits while a temporary file existed";
}

}  // namespace
}  // namespace quorvex::workflow
