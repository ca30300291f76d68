/*
 * Runs the prefetch against fake npx and node tools instead of the real ones, and checks the
 * command line, the error texts and the kill on time-out. The fakes write their calls to a shared
 * log, which shows what was started and, just as important, what was not.
 */
#include "internal/mcp/warm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"
#include "internal/base/testutil_process.h"

namespace quorvex::mcp {
namespace {

using namespace std::chrono_literals;
using testutil::Answering;
using testutil::ReadLines;
using testutil::WriteFakeTool;

class WarmTest : public ::testing::Test, public testutil::FakeMachine {
 protected:
  // The time-outs are process-wide, so a shortened deadline would leak into the next test. The
  // values repeat the defaults in warm.cpp and must change with them.
  void TearDown() override { SetWarmTimeoutsForTest(180s, 5s); }
};

// npx is a .cmd script on Windows.
testutil::FakeTool NPX(testutil::FakeTool tool) {
  tool.cmd = true;
  return tool;
}

// Gives 0 when there is no line to read, which the caller rejects as a process that never got
// started.
int ReadPid(const std::string& path) {
  std::vector<std::string> lines = ReadLines(path);
  return lines.empty() ? 0 : std::stoi(lines[0]);
}

TEST_F(WarmTest, Args) {
  EXPECT_EQ(WarmArgs(), (std::vector<std::string>{"-y", "--package=@quorvex/mcp-server", "--",
                                                  "node", "-e", "process.exit(0)"}));
}

TEST_F(WarmTest, RunsNpxWithTheArgsAndReportsOnce) {
  WriteFakeTool(bin(), "npx", NPX(Answering(log(), "fetched\n")));
  WriteFakeTool(bin(), "node", Answering(log()));
  std::vector<std::string> lines;
  EXPECT_TRUE(Warm([&](const std::string& l) { lines.push_back(l); }).ok());
  EXPECT_EQ(lines, std::vector<std::string>{"Downloading MCP package…"});
  // There is no line for node: Warm only looks it up, and the fake npx does not run it.
  EXPECT_EQ(ReadLines(log()), std::vector<std::string>{
                                  "npx\t-y\t--package=@quorvex/mcp-server\t--\tnode\t-e\tprocess."
                                  "exit(0)"});
  // Without a progress callback the fetch still runs.
  EXPECT_TRUE(Warm(nullptr).ok());
  EXPECT_EQ(ReadLines(log()).size(), 2u);
}

// The tools are added one at a time, following the order of the lookups in Warm: npx first, then
// node, then the run itself.
TEST_F(WarmTest, Failures) {
  EXPECT_EQ(Warm(nullptr).text(), "npx is not on PATH");
  WriteFakeTool(bin(), "npx", NPX(Answering(log(), "E404 not found", 3)));
  EXPECT_EQ(Warm(nullptr).text(), "node is not on PATH");
  EXPECT_TRUE(ReadLines(log()).empty()) << "npx must not start without node";

  WriteFakeTool(bin(), "node", Answering(log()));
  Error err = Warm(nullptr);
  // The output is discarded, so it is not part of the error.
  EXPECT_EQ(err.text(), "npx prefetch @quorvex/mcp-server: exit status 3");
  // The wrapped error stays reachable without the prefix.
  EXPECT_EQ(err.Cause().text(), "exit status 3");
}

TEST_F(WarmTest, HangingFetchIsKilledWithItsChildren) {
  // The deadline must leave the fake time to start its child and write both pid files before the
  // kill.
  SetWarmTimeoutsForTest(3s, 5s);
  WriteFakeTool(bin(), "node", Answering(log()));
  std::string child = Join("child.pid"), grandchild = Join("grandchild.pid");
  testutil::FakeAnswer hang;
  hang.pid_file = child;
  hang.child_pid_file = grandchild;
  hang.hang = true;
  testutil::FakeTool npx;
  npx.answers.push_back(hang);
  WriteFakeTool(bin(), "npx", NPX(npx));
  Error err = Warm(nullptr);
  EXPECT_EQ(err.text(), "timed out waiting for npx to fetch @quorvex/mcp-server");
  int c = ReadPid(child), g = ReadPid(grandchild);
  // Without a real pid the checks below would prove nothing about the kill.
  ASSERT_GT(c, 0);
  ASSERT_GT(g, 0);
  // The kill is synchronous, but the kernel may take a moment to tear the processes down.
  for (int i = 0; i < 200 && (testutil::Running(c) || testutil::Running(g)); ++i)
    std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(testutil::Running(c));
  EXPECT_FALSE(testutil::Running(g));
}

}  // namespace
}  // namespace quorvex::mcp
