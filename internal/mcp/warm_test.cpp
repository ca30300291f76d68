#include "internal/mcp/warm.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "internal/base/testutil.h"

namespace quorvex::mcp {
namespace {

using namespace std::chrono_literals;
using testutil::ReadLines;
using testutil::WriteRecordingTool;
using testutil::WriteScript;

class WarmTest : public ::testing::Test, public testutil::FakeMachine {
 protected:
  void TearDown() override { SetWarmTimeoutsForTest(180s, 5s); }
};

// Gone, or a zombie nobody has reaped yet: either way it no longer runs.
bool Running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

int ReadPid(const std::string& path) {
  std::vector<std::string> lines = ReadLines(path);
  return lines.empty() ? 0 : std::stoi(lines[0]);
}

TEST_F(WarmTest, Args) {
  EXPECT_EQ(WarmArgs(), (std::vector<std::string>{"-y", "--package=@quorvex/mcp-server", "--",
                                                  "node", "-e", "process.exit(0)"}));
}

TEST_F(WarmTest, RunsNpxWithTheArgsAndReportsOnce) {
  WriteRecordingTool(bin(), "npx", log(), "fetched\n");
  WriteRecordingTool(bin(), "node", log());
  std::vector<std::string> lines;
  EXPECT_TRUE(Warm([&](const std::string& l) { lines.push_back(l); }).ok());
  EXPECT_EQ(lines, std::vector<std::string>{"Downloading MCP package…"});
  EXPECT_EQ(ReadLines(log()), std::vector<std::string>{
                                  "npx\t-y\t--package=@quorvex/mcp-server\t--\tnode\t-e\tprocess."
                                  "exit(0)"});
  // Without a progress callback the fetch still runs.
  EXPECT_TRUE(Warm(nullptr).ok());
  EXPECT_EQ(ReadLines(log()).size(), 2u);
}

TEST_F(WarmTest, Failures) {
  EXPECT_EQ(Warm(nullptr).text(), "npx is not on PATH");
  WriteRecordingTool(bin(), "npx", log(), "E404 not found", 3);
  EXPECT_EQ(Warm(nullptr).text(), "node is not on PATH");
  EXPECT_TRUE(ReadLines(log()).empty()) << "npx must not start without node";

  WriteRecordingTool(bin(), "node", log());
  Error err = Warm(nullptr);
  // The output is discarded, so it is not part of the error.
  EXPECT_EQ(err.text(), "npx prefetch @quorvex/mcp-server: exit status 3");
  EXPECT_EQ(err.Cause().text(), "exit status 3");
}

TEST_F(WarmTest, HangingFetchIsKilledWithItsChildren) {
  SetWarmTimeoutsForTest(3s, 5s);
  WriteRecordingTool(bin(), "node", log());
  std::string child = Join("child.pid"), grandchild = Join("grandchild.pid");
  WriteScript(bin(), "npx",
              "echo $$ > " + testutil::ShellQuote(child) + "\n/bin/sleep 600 &\necho $! > " +
                  testutil::ShellQuote(grandchild) + "\nwait\n");
  Error err = Warm(nullptr);
  EXPECT_EQ(err.text(), "timed out waiting for npx to fetch @quorvex/mcp-server");
  int c = ReadPid(child), g = ReadPid(grandchild);
  ASSERT_GT(c, 0);
  ASSERT_GT(g, 0);
  // The kill is synchronous, but the kernel may take a moment to tear the processes down.
  for (int i = 0; i < 200 && (Running(c) || Running(g)); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(Running(c));
  EXPECT_FALSE(Running(g));
}

}  // namespace
}  // namespace quorvex::mcp
