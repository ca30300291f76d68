/*
 * Drives Has20 and Ensure against fake node and winget programs whose answers and exit codes each
 * test chooses. The fakes append their name and tab-separated arguments to a shared log, so the
 * tests can check which programs ran as well as what came back. Progress messages are collected
 * through the callback. The last test leaves the fake machine and uses whatever node the real
 * search path offers.
 */
#include "internal/node/node.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "internal/base/env.h"
#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"
#include "internal/pathx/pathx.h"

namespace quorvex::node {
namespace {

using testutil::Answering;
using testutil::ReadLines;
using testutil::WriteFakeTool;

// A machine of its own: every directory Refresh may put on PATH lives in the temp dir, and
// PATH holds only the fake tools.
class NodeTest : public ::testing::Test, public testutil::FakeMachine {};

// Covers both sides of the limit, a three-digit major, output without a "v", output without
// digits, a number too large for int, and a failing exit code. In the last case the text is empty
// even though a version was printed, because Has20 drops the output of a failed run.
TEST_F(NodeTest, Has20ReadsTheWholeMajorNumber) {
  struct Case {
    std::string out;
    int code;
    bool ok;
    std::string text;
  } cases[] = {
      {"v18.19.0\n", 0, false, "v18.19.0"},
      {"v20.0.0\n", 0, true, "v20.0.0"},
      {"v100.1.0\n", 0, true, "v100.1.0"},
      {"  22.3.0\n", 0, true, "22.3.0"},
      {"garbage\n", 0, false, "garbage"},
      {"v99999999999999999999\n", 0, false, "v99999999999999999999"},
      {"v22.1.0\n", 1, false, ""},
  };
  for (const Case& c : cases) {
    // The fake is rewritten for each case in the same directory, so Has20 finds the current answer
    // under the same name.
    WriteFakeTool(bin(), "node", Answering(log(), c.out, c.code));
    Probe p = Has20();
    EXPECT_EQ(p.ok, c.ok) << c.out;
    EXPECT_EQ(p.text, c.text) << c.out;
  }
  EXPECT_EQ(ReadLines(log()).back(), "node\t-v");
}

TEST_F(NodeTest, Has20WithoutNode) {
  Probe p = Has20();
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.text, "");
}

TEST_F(NodeTest, EnsureWithNodePresentRunsNoWinget) {
  WriteFakeTool(bin(), "node", Answering(log(), "v20.11.1\n"));
  WriteFakeTool(bin(), "winget", Answering(log()));
  std::vector<std::string> lines;
  EXPECT_TRUE(Ensure([&](const std::string& l) { lines.push_back(l); }).ok());
  EXPECT_TRUE(lines.empty());
  // A single node line proves that Ensure returned after its first probe, without a second check
  // or a winget call.
  EXPECT_EQ(ReadLines(log()), std::vector<std::string>{"node\t-v"});
}

// Takes the whole path through Ensure: the first probe fails, winget runs, the second Refresh
// picks up the new directory and the second probe succeeds.
TEST_F(NodeTest, EnsureInstallsThroughWingetIntoProgramFiles) {
  // winget "installs" Node.js where Refresh looks for it.
  testutil::FakeTool winget = Answering(log());
  winget.answers[0].Install(pathx::Join({env::Get("ProgramFiles"), "nodejs"}), "node",
                            Answering("", "v22.3.0\n"));
  WriteFakeTool(bin(), "winget", winget);
  std::vector<std::string> lines;
  EXPECT_TRUE(Ensure([&](const std::string& l) { lines.push_back(l); }).ok());
  EXPECT_EQ(lines, std::vector<std::string>{"Installing Node.js 20+…"});
  EXPECT_EQ(ReadLines(log()),
            std::vector<std::string>{"winget\tinstall\t-e\t--id\tOpenJS.NodeJS.LTS\t--accept-"
                                     "package-agreements\t--accept-source-agreements"});
  EXPECT_TRUE(Has20().ok);
}

// The three parts build on each other in one machine: each adds or replaces a fake so that Ensure
// gets one stage further before it fails.
TEST_F(NodeTest, EnsureFailures) {
  auto noop = [](const std::string&) {};
  // No winget at all.
  Error err = Ensure(noop);
  EXPECT_EQ(err.text(), "winget is missing. Install Node.js 20+ from https://nodejs.org");

  // winget fails: its Run error, with the command line and the tool's output.
  WriteFakeTool(bin(), "winget", Answering(log(), "no source", 3));
  err = Ensure(noop);
  EXPECT_EQ(err.text(), pathx::LookPath("winget").value +
                            " install -e --id OpenJS.NodeJS.LTS --accept-package-agreements "
                            "--accept-source-agreements: exit status 3\nno source");

  // winget succeeds but Node.js lands nowhere we look, or is too old.
  WriteFakeTool(bin(), "winget", Answering(log()));
  // Version 18 answers both probes, so Ensure still calls winget, and its success alone does not
  // count as a working Node.js.
  WriteFakeTool(bin(), "node", Answering(log(), "v18.19.0"));
  err = Ensure(noop);
  EXPECT_EQ(err.text(),
            "Node.js 20+ is not on PATH yet. Close this installer and run it again.\n\nIf Node "
            "is missing, install it from https://nodejs.org");
}

// Uses no fixture, so PATH is that of the test process. The major number is parsed a second way,
// with atoi after an optional "v", to cross-check Has20.
TEST(NodeRealTest, Has20AgainstTheMachinesNode) {
  if (pathx::LookPath("node").err) GTEST_SKIP() << "no node on PATH on this machine";
  Probe p = Has20();
  EXPECT_FALSE(p.text.empty());
  int major = std::atoi(p.text.c_str() + (p.text[0] == 'v' ? 1 : 0));
  EXPECT_EQ(p.ok, major >= 20) << p.text;
}

}  // namespace
}  // namespace quorvex::node
