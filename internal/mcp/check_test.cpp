#include "internal/mcp/check.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"
#include "internal/base/testutil_process.h"
#include "internal/mcp/mcp.h"
#include "internal/pathx/pathx.h"
#include "internal/run/piped.h"

namespace quorvex::mcp {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using testutil::ReadLines;

using testutil::Running;

// Without the carriage returns a Windows program's text-mode output ends its lines with.
std::string withoutCR(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

// npx on PATH hands over to the stand-in server (through a .cmd script on Windows, as the
// real npx is one there); QX_FAKE_MCP chooses how the server behaves.
class CheckTest : public ::testing::Test, public testutil::FakeMachine {
 protected:
  void SetUp() override {
    testutil::FakeTool npx;
    npx.answers.push_back(testutil::FakeAnswer().Run(QX_FAKE_MCP_SERVER));
    npx.cmd = true;
    testutil::WriteFakeTool(bin(), "npx", npx);
    env().Set("QX_FAKE_MCP_LOG", log());
  }
  void TearDown() override { SetCheckTimeoutsForTest(kCheckDeadline, kExitGrace); }
};

TEST_F(CheckTest, SpeaksTheProtocolAndEndsTheServer) {
  env().Set("QX_FAKE_MCP", "good");
  std::vector<std::string> progress;
  Result<ServerAnswer> r = CheckServer([&](const std::string& l) { progress.push_back(l); });
  ASSERT_TRUE(r.err.ok()) << r.err.text();
  EXPECT_EQ(r.value.name, "Quorvex MCP");
  EXPECT_EQ(r.value.version, "1.4.2");
  EXPECT_EQ(r.value.tools.size(), 12u);
  EXPECT_EQ(r.value.tools.front(), "tool_0");
  EXPECT_EQ(progress, std::vector<std::string>{"Checking the MCP server…"});

  // Started as the configurations start it; initialize, the notification, tools/list, then
  // the end of its input.
  std::vector<std::string> got = ReadLines(log());
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], "ARGS -y @quorvex/mcp-server");
  const json init = json::parse(got[1]);
  EXPECT_EQ(init, json::parse(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{
      "protocolVersion":"2025-06-18","capabilities":{},
      "clientInfo":{"name":"quorvex-setup","version":"1.0.0"}}})"));
  EXPECT_EQ(json::parse(got[2]),
            json::parse(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"));
  EXPECT_EQ(json::parse(got[3]),
            json::parse(R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{}})"));
  EXPECT_EQ(got[4], "EOF");
}

TEST_F(CheckTest, SkipsWhatIsNotItsAnswerAndFollowsPages) {
  env().Set("QX_FAKE_MCP", "chatty");
  Result<ServerAnswer> r = CheckServer(nullptr);
  ASSERT_TRUE(r.err.ok()) << r.err.text();
  EXPECT_EQ(r.value.tools.size(), 12u);
  EXPECT_EQ(r.value.tools.back(), "tool_11");
  std::vector<std::string> got = ReadLines(log());
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(
      json::parse(got[4]),
      json::parse(R"({"jsonrpc":"2.0","id":3,"method":"tools/list","params":{"cursor":"page2"}})"));
}

TEST_F(CheckTest, FailuresSayWhatWentWrongFirst) {
  struct Case {
    const char* mode;
    const char* first_line;  // the short form
    const char* details;     // a later part of the text ("" for none)
  };
  const Case cases[] = {
      {"crash", "Error: Cannot find module 'quorvex-native'",
       "\nthe server exited before it answered initialize (exit status 1)\n\nError: Cannot find "
       "module 'quorvex-native'\n    at Module._resolve (node:1:1)"},
      {"notjson", "the server wrote a line that is not JSON: Quorvex MCP server listening on stdio",
       ""},
      {"longline", "the server wrote a line longer than 4 MB", ""},
      {"toolsfail", "tools/list failed: database unavailable (code -32603)", ""},
  };
  SetCheckTimeoutsForTest(kCheckDeadline, 200ms);  // longline ignores the end of its input
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    env().Set("QX_FAKE_MCP", c.mode);
    Result<ServerAnswer> r = CheckServer(nullptr);
    ASSERT_TRUE(r.err);
    const std::string& text = r.err.text();
    EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line);
    EXPECT_EQ(withoutCR(text.substr(std::min(text.find('\n'), text.size()))), c.details);
  }
}

TEST_F(CheckTest, ServerThatNeverAnswersIsKilledWithEverythingItStarted) {
  env().Set("QX_FAKE_MCP", "silent");
  env().Set("QX_FAKE_MCP_PID", Join("grandchild"));
  SetCheckTimeoutsForTest(1500ms, 100ms);
  Result<ServerAnswer> r = CheckServer(nullptr);
  EXPECT_EQ(r.err.text(), "the server did not answer initialize within 1500 ms");
  std::vector<std::string> pid = ReadLines(Join("grandchild"));
  ASSERT_EQ(pid.size(), 1u);
  // End kills the server's whole tree before returning; a grandchild on POSIX is re-parented
  // and may take a moment to be reaped by its new parent.
  for (int i = 0; i < 3000 && Running(std::stoi(pid[0])); ++i) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_FALSE(Running(std::stoi(pid[0])));
}

// Only the first 64 KiB of stderr are kept; a character cut there is left out rather than
// making the whole text look like it is in another encoding.
TEST_F(CheckTest, StderrCutInsideACharacterEndsBeforeIt) {
  testutil::FakeTool npx;
  const std::string kept(run::Piped::kErrKeep - 1, 'a');
  npx.answers.push_back(testutil::FakeAnswer().Err(kept + "\u00e9 and more\n").Code(1));
  npx.cmd = true;
  testutil::WriteFakeTool(bin(), "npx", npx);
  const std::string text = CheckServer(nullptr).err.text();
  EXPECT_EQ(text.substr(0, text.find('\n')), kept);
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), kept);
}

// A server that says why on stderr and exits at once: its line reaches the error whichever
// the reader sees first, the end of stdout, the exit or the line, also on a busy machine.
TEST_F(CheckTest, LineOfAServerThatExitsAtOnceIsKept) {
  const std::string said = "quorvex-mcp: the wallet store is locked";
  testutil::FakeTool npx;
  npx.answers.push_back(testutil::FakeAnswer().Err(said + "\n").Code(3));
  npx.cmd = true;
  testutil::WriteFakeTool(bin(), "npx", npx);

  // The child is gone before anything is read: its stdout has ended and it has exited.
  run::Piped p;
  run::Cmd cmd = run::Command(pathx::LookPath("npx").value, ServerArgs());
  ASSERT_TRUE(p.Start(cmd).ok());
  for (int i = 0; i < 3000 && Running(p.pid()); ++i) std::this_thread::sleep_for(5ms);
  std::string out;
  EXPECT_EQ(p.Read(out, run::Piped::Clock::now() + 10s).value, run::Piped::Got::kEnd);
  EXPECT_EQ(p.End(1s).text(), "exit status 3");
  EXPECT_EQ(withoutCR(p.errOutput()), said + "\n");

  // The whole check, with every core kept busy beside it.
  std::atomic<bool> stop{false};
  std::vector<std::thread> busy;
  for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i) {
    busy.emplace_back([&stop] {
      while (!stop.load(std::memory_order_relaxed)) {
      }
    });
  }
  for (int run = 0; run < 4; ++run) {
    // Whether its input or its output was found closed first is the machine's choice.
    const std::string text = withoutCR(CheckServer(nullptr).err.text());
    EXPECT_EQ(text.substr(0, text.find('\n')), said) << "run " << run << ": " << text;
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), said) << "run " << run << ": " << text;
    EXPECT_NE(text.find(" (exit status 3)\n"), std::string::npos) << text;
  }
  stop = true;
  for (std::thread& t : busy) t.join();
}

TEST_F(CheckTest, NoNpxOrNoProgram) {
  const std::string npx = pathx::LookPath("npx").value;
  std::filesystem::remove(std::filesystem::path(std::u8string(npx.begin(), npx.end())));
  EXPECT_EQ(CheckServer(nullptr).err.text(), "npx is not on PATH");
  EXPECT_EQ(CheckCommand(run::Command(Join("missing/npx"), {}))
                .err.text()
                .rfind("start " + Join("missing/npx") + ": ", 0),
            0u);
}

}  // namespace
}  // namespace quorvex::mcp
