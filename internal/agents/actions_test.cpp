#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "internal/agents/actions.h"
#include "internal/agents/desktop_entry.h"
#include "internal/agents/desktop_fixture.h"
#include "internal/agents/detect_fixture.h"
#include "internal/agents/protocol.h"
#include "internal/base/env.h"
#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"
#include "internal/mcp/mcp.h"

namespace quorvex::agents {
namespace {

using namespace std::chrono_literals;
using testutil::Answering;
using testutil::FakeAnswer;
using testutil::FakeTool;
using testutil::ReadLines;
using testutil::WriteFakeTool;
using Lines = std::vector<std::string>;

const std::string kEscapedPrompt =
    "Quorvex+MCP+is+installed.+First+open+https%3A%2F%2Fgithub.com%2Fquorvex%2Fquorvex-agent-"
    "kit+and+read+skills%2Fquorvex-mcp%2FSKILL.md+plus+the+Tools+section+in+README.md+%28or+"
    "llms.txt%29+so+you+learn+the+intended+tool+workflow.+Then+explain+to+me+in+this+chat+what+"
    "I+can+do%3A+wallets%2C+balances%2C+deposit+QR+codes%2C+transfers%2C+and+swaps.";

TEST(Links, EscapedPromptAndDeepLinks) {
  EXPECT_EQ(queryEscape(firstRunPrompt()), kEscapedPrompt);
  EXPECT_EQ(claudeLinks(false), (Lines{"claude://code/new?q=" + kEscapedPrompt,
                                       "claude://claude.ai/new?q=" + kEscapedPrompt, "claude://"}));
  EXPECT_EQ(claudeLinks(true), (Lines{"claude://claude.ai/new?q=" + kEscapedPrompt, "claude://"}));
  EXPECT_EQ(codexOpenURIs(),
            (Lines{"codex://new?prompt=" + kEscapedPrompt, "codex://threads/new"}));
  EXPECT_EQ(cursorLink(), "cursor://anysphere.cursor-deeplink/prompt?text=" + kEscapedPrompt);
  EXPECT_EQ(vscodeLink(), "vscode://GitHub.Copilot-Chat/chat?prompt=" + kEscapedPrompt);
}

TEST(Links, QueryEscape) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"AZaz09-_.~", "AZaz09-_.~"},
      {"a b", "a+b"},
      {"+&=?#%/", "%2B%26%3D%3F%23%25%2F"},
      {"\n\t", "%0A%09"},
      {"é…", "%C3%A9%E2%80%A6"},
      {std::string("\x00\xff", 2), "%00%FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(queryEscape(c.in), c.out) << c.in;
}

// A machine of its own: every variable the actions read points into a temp dir, PATH holds
// only the fake tools, and links open on a desktop of the test's own.
class ActionsTest : public ::testing::Test, public testutil::FakeMachine {
 protected:
  void SetUp() override {
    MakeProfileDirs();
    claudeDesktopOnly = false;
    opener_ = std::make_unique<FakeOpener>(*this);
  }
  void TearDown() override {
    claudeDesktopOnly = false;
    opener_.reset();
  }

  void Handler(const std::string& scheme, const std::string& exec) {
    opener_->Handler(scheme, exec);
  }
  std::string Opened(const std::string& target) const { return opener_->Opened(target); }
  // A desktop program that records its start in log(); gives the name it records.
  std::string Program(const std::string& path) { return opener_->Program(path, log()); }
  // A command-line tool on PATH (a .cmd script on Windows, as the real ones are).
  std::string CLI(const std::string& name, std::vector<FakeAnswer> answers) {
    FakeTool tool = Answering(log());
    answers.insert(answers.end(), tool.answers.begin(), tool.answers.end());
    tool.answers = std::move(answers);
    tool.cmd = true;
    return WriteFakeTool(bin(), name, tool);
  }
  // Detached starts record on their own time: wait (generously) for `n` lines.
  Lines WaitLines(size_t n) {
    for (int i = 0; i < 1500 && ReadLines(log()).size() < n; ++i) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(100ms);  // and a little longer, to see extra lines
    return ReadLines(log());
  }
  Progress Collect() {
    return [this](const std::string& l) { progress_.push_back(l); };
  }

  Lines progress_;
  std::unique_ptr<FakeOpener> opener_;
};

TEST_F(ActionsTest, UseProtocol) {
  EXPECT_TRUE(useProtocol("claude")) << "no handler: the links are tried anyway";
  Handler("claude", "/opt/Claude/claude-desktop %u");
  EXPECT_TRUE(useProtocol("claude"));
  Handler("claude", "/home/u/.local/bin/claude --handle-uri %u");
  EXPECT_FALSE(useProtocol("claude"));
  Handler("cursor", "C:\\Users\\u\\AppData\\Local\\Microsoft\\WinGet\\Links\\cursor.exe %1");
  EXPECT_FALSE(useProtocol("cursor"));
}

TEST_F(ActionsTest, OpenCursorSkipsALauncherHandler) {
  Handler("cursor", Join("winget/links/cursor") + " %u");
  std::string cursor = Program(Local("Programs/cursor/Cursor.exe"));
  EXPECT_TRUE(openCursor().ok());
  EXPECT_EQ(WaitLines(1), Lines{cursor});
}

TEST_F(ActionsTest, OpenVSCodeUsesTheDeepLink) {
  Handler("vscode", "/usr/share/code/code --open-url %U");
  EXPECT_TRUE(openVSCode().ok());
  EXPECT_EQ(WaitLines(1), Lines{Opened(vscodeLink())});
}

TEST_F(ActionsTest, OpenNothingInstalled) {
  EXPECT_EQ(openCursor().text(), "Cursor is not installed");
  EXPECT_EQ(openVSCode().text(), "VS Code is not installed");
  EXPECT_EQ(openClaude().text(), "Claude is not installed");
  EXPECT_EQ(openCodex().text(), "ChatGPT is not installed");
  EXPECT_TRUE(ReadLines(log()).empty()) << "unregistered links start nothing";
}

TEST_F(ActionsTest, OpenClaudeFallsBackToPackageThenProgram) {
  // No handler for the scheme: every link fails; without the app package the desktop
  // program starts.
  std::string claude = Program(Local("Programs/claude-desktop/Claude.exe"));
  EXPECT_TRUE(openClaude().ok());
  EXPECT_EQ(WaitLines(1), Lines{claude});

  // With the package its start target is tried first; where such targets cannot open (POSIX
  // has no shell locations) the program starts after it.
  std::filesystem::remove(FsPath(log()));
  testutil::MakeDirs(Local("Packages/Claude_pzs8sxrjxfjjc"));
  EXPECT_TRUE(openClaude().ok());
  Lines want = {Opened("shell:AppsFolder\\Claude_pzs8sxrjxfjjc!Claude")};
  if (!opener_->ShellLocationsOpen()) want.push_back(claude);
  EXPECT_EQ(WaitLines(want.size()), want);
}

TEST_F(ActionsTest, OpenCodexTriesItsLinksInOrder) {
  Handler("codex", "/opt/ChatGPT/chatgpt %u");
  EXPECT_TRUE(openCodex().ok());
  EXPECT_EQ(WaitLines(1), Lines{Opened(codexOpenURIs()[0])});
}

TEST_F(ActionsTest, InstallCursorAndVSCodeWriteTheirFiles) {
  EXPECT_TRUE(installCursor(Collect()).ok());
  EXPECT_TRUE(installVSCode(Collect()).ok());
  EXPECT_EQ(progress_, (Lines{"Writing Cursor MCP config…", "Writing VS Code MCP config…"}));
  EXPECT_EQ(testutil::ReadFile(mcp::CursorPath()),
            "{\n  \"mcpServers\": {\n    \"quorvex\": {\n      \"args\": [\n        \"-y\",\n   "
            "     \"@quorvex/mcp-server\"\n      ],\n      \"command\": \"npx\"\n    }\n  }\n}\n");
  EXPECT_TRUE(testutil::Exists(Join("env-APPDATA/Code/User/mcp.json")));

  // A file that is not JSON fails the job and stays as it was.
  testutil::WriteFile(mcp::CursorPath(), "{oops");
  EXPECT_TRUE(installCursor(Collect()));
  EXPECT_EQ(testutil::ReadFile(mcp::CursorPath()), "{oops");
}

TEST_F(ActionsTest, CodexBundledWithTheApp) {
  // Not on PATH, only in the app's version folders; the newest one runs.
  std::string older = Local("OpenAI/Codex/bin/1.0/codex.exe");
  std::string newer = Local("OpenAI/Codex/bin/2.0/codex.exe");
  opener_->Program(older, Join("older.log"));
  std::string codex = Program(newer);
  std::filesystem::last_write_time(FsPath(older),
                                   std::filesystem::last_write_time(FsPath(newer)) - 1h);
  EXPECT_TRUE(installCodex(Collect()).ok());
  EXPECT_EQ(progress_,
            (Lines{"Using the Codex CLI bundled with the ChatGPT app…",
                   "Adding the Quorvex marketplace…", "Installing the Quorvex plugin…"}));
  EXPECT_EQ(ReadLines(log()),
            (Lines{codex + "\tplugin\tmarketplace\tadd\tquorvex/quorvex-agent-kit",
                   codex + "\tplugin\tadd\tquorvex-mcp@quorvex"}));
  EXPECT_TRUE(ReadLines(Join("older.log")).empty());
}

TEST_F(ActionsTest, CodexAnswers) {
  const std::string add = "codex\tplugin\tmarketplace\tadd\tquorvex/quorvex-agent-kit";
  const std::string plugin = "codex\tplugin\tadd\tquorvex-mcp@quorvex";
  struct Case {
    std::string name;
    std::vector<FakeAnswer> answers;
    Lines calls;
    std::string err;  // "" = success, else the start of the error after the program path
  } cases[] = {
      {"marketplace already added",
       {FakeAnswer::When(2, "marketplace").Out("marketplace already exists\n").Code(1)},
       {add, plugin},
       ""},
      {"plugin duplicate",
       {FakeAnswer::When(2, "add").Out("Duplicate plugin\n").Code(1)},
       {add, plugin},
       ""},
      {"marketplace fails",
       {FakeAnswer::When(2, "marketplace").Out("offline\n").Code(2)},
       {add},
       " plugin marketplace add quorvex/quorvex-agent-kit: exit status 2\noffline"},
      {"plugin fails",
       {FakeAnswer::When(2, "add").Out("bad\n").Code(3)},
       {add, plugin},
       " plugin add quorvex-mcp@quorvex: exit status 3\nbad"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(FsPath(log()));
    std::string codex = CLI("codex", c.answers);
    Error err = installCodex(Collect());
    EXPECT_EQ(ReadLines(log()), c.calls) << c.name;
    EXPECT_EQ(err.text(), c.err.empty() ? "" : codex + c.err) << c.name;
  }
}

TEST_F(ActionsTest, CodexMissing) {
  EXPECT_EQ(installCodex(Collect()).text(),
            "Codex CLI is not installed. Download it first, then run the installer again");
  testutil::MakeDirs(Local("Packages/OpenAI.Codex_2p2nqsd0c76g0"));
  EXPECT_EQ(installCodex(Collect()).text(),
            "the ChatGPT app is installed but its Codex CLI was not found. Open the app once, then "
            "run this installer again");
  EXPECT_TRUE(progress_.empty());
}

TEST_F(ActionsTest, ClaudeDesktopConfigs) {
  EXPECT_TRUE(claudeDesktopConfigs().empty());
  testutil::MakeDirs(Local("Packages/Claude_b"));
  testutil::MakeDirs(Local("Packages/Claude_a"));
  testutil::MakeDirs(Local("Packages/claude_x"));  // letter case counts
  EXPECT_FALSE(classicClaudeDesktop());
  Program(Local("AnthropicClaude/app-1.2.3/claude.exe"));
  EXPECT_TRUE(classicClaudeDesktop());
  EXPECT_EQ(claudeDesktopConfigs(),
            (Lines{Local("Packages/Claude_a/LocalCache/Roaming/Claude/claude_desktop_config.json"),
                   Local("Packages/Claude_b/LocalCache/Roaming/Claude/claude_desktop_config.json"),
                   Join("env-APPDATA/Claude/claude_desktop_config.json")}));
}

// Claude Code's tools for claude::Install: git and a claude whose plug-in install answers
// with `code`.
class ClaudeInstallTest : public ActionsTest {
 protected:
  void SetUp() override {
    ActionsTest::SetUp();
    WriteFakeTool(bin(), "git", Answering(log()));
    FakeTool npx = Answering(log());
    npx.cmd = true;
    npx_ = WriteFakeTool(bin(), "npx", npx);
  }
  void ClaudeCLI(int code) {
    CLI("claude", {FakeAnswer::When(2, "install").Out("registry down").Code(code)});
  }
  std::string desktopFile(const std::string& pkg) const {
    return Local("Packages/" + pkg + "/LocalCache/Roaming/Claude/claude_desktop_config.json");
  }
  std::string npx_;
};

TEST_F(ClaudeInstallTest, CLIFailureWithADesktopFileWrittenStillSucceeds) {
  testutil::MakeDirs(Local("Packages/Claude_pzs8sxrjxfjjc"));
  ClaudeCLI(1);
  EXPECT_TRUE(installClaude(Collect()).ok());
  EXPECT_EQ(progress_, (Lines{"Configuring Claude Desktop chat…", "Adding the Quorvex marketplace…",
                              "Installing the Quorvex plugin…",
                              "Claude Code CLI failed, but the Desktop chat is configured."}));
  // The entry starts the npx found on PATH (its form per platform is the entry's own test).
  auto written = nlohmann::json::parse(testutil::ReadFile(desktopFile("Claude_pzs8sxrjxfjjc")));
  ServerCommand entry = claudeDesktopEntry(npx_);
  EXPECT_EQ(written["mcpServers"]["quorvex"]["command"], entry.command);
  EXPECT_EQ(written["mcpServers"]["quorvex"]["args"], entry.args);
  EXPECT_TRUE(claudeDesktopOnly);

  // The next open leaves out the Claude Code link.
  Handler("claude", "/opt/Claude/claude-desktop %u");
  std::filesystem::remove(FsPath(log()));
  EXPECT_TRUE(openClaude().ok());
  EXPECT_EQ(WaitLines(1), Lines{Opened("claude://claude.ai/new?q=" + kEscapedPrompt)});

  // A later install that succeeds clears the flag again.
  ClaudeCLI(0);
  EXPECT_TRUE(installClaude(Collect()).ok());
  EXPECT_FALSE(claudeDesktopOnly);
}

TEST_F(ClaudeInstallTest, CLIFailureWithoutDesktopFails) {
  ClaudeCLI(1);
  Error err = installClaude(Collect());
  EXPECT_NE(err.text().find(
                "plugin install quorvex-mcp@quorvex --scope user: exit status 1\nregistry down"),
            std::string::npos)
      << err.text();
  EXPECT_EQ(progress_.front(), "Adding the Quorvex marketplace…") << "no desktop: reported nothing";
  EXPECT_FALSE(claudeDesktopOnly);
}

TEST_F(ClaudeInstallTest, EachDesktopFileOnItsOwn) {
  testutil::MakeDirs(Local("Packages/Claude_a"));
  testutil::MakeDirs(Local("Packages/Claude_b"));
  // The first package's folder cannot hold the file: a regular file stands where a directory
  // should be.
  testutil::WriteFile(Local("Packages/Claude_a/LocalCache"), "x");
  ClaudeCLI(1);
  EXPECT_TRUE(installClaude(Collect()).ok());
  ASSERT_GE(progress_.size(), 2u);
  EXPECT_EQ(progress_[1].rfind("Claude Desktop chat: ", 0), 0u) << progress_[1];
  EXPECT_TRUE(testutil::Exists(desktopFile("Claude_b")));
  EXPECT_TRUE(claudeDesktopOnly);
}

// A packaged Claude reads the roaming file until its own copy exists; the copy then hides
// it, so a new copy starts from the user's servers there. An existing copy is the app's own.
TEST_F(ClaudeInstallTest, NewPackageFileStartsFromTheRoamingFile) {
  const std::string roaming = Join("env-APPDATA/Claude/claude_desktop_config.json");
  const std::string mine = "{\"mcpServers\": {\"mine\": {\"command\": \"my-server\"}}}\n";
  testutil::WriteFile(roaming, mine);
  testutil::MakeDirs(Local("Packages/Claude_a"));
  testutil::WriteFile(desktopFile("Claude_b"), "{\"theme\": \"dark\"}");
  ClaudeCLI(0);
  ASSERT_TRUE(installClaude(Collect()).ok());
  auto a = nlohmann::json::parse(testutil::ReadFile(desktopFile("Claude_a")));
  EXPECT_EQ(a["mcpServers"]["mine"]["command"], "my-server");
  EXPECT_TRUE(a["mcpServers"].contains("quorvex"));
  auto b = nlohmann::json::parse(testutil::ReadFile(desktopFile("Claude_b")));
  EXPECT_EQ(b["theme"], "dark");
  EXPECT_FALSE(b["mcpServers"].contains("mine"));
  EXPECT_TRUE(b["mcpServers"].contains("quorvex"));
  EXPECT_EQ(testutil::ReadFile(roaming), mine)
      << "no classic install: the roaming file is the user's";

  // A roaming file that is not JSON is not copied over, and nothing hides it.
  testutil::RemoveFile(desktopFile("Claude_a"));
  testutil::WriteFile(roaming, "{oops");
  progress_.clear();
  ASSERT_TRUE(installClaude(Collect()).ok());
  EXPECT_EQ(progress_[1].rfind("Claude Desktop chat: " + roaming + ": ", 0), 0u) << progress_[1];
  EXPECT_FALSE(testutil::Exists(desktopFile("Claude_a")));
}

TEST_F(ClaudeInstallTest, DesktopSkippedWithoutNpx) {
  std::filesystem::remove(FsPath(npx_));
  testutil::MakeDirs(Local("Packages/Claude_a"));
  ClaudeCLI(1);
  EXPECT_TRUE(installClaude(Collect()));
  EXPECT_EQ(progress_.front(), "Claude Desktop chat skipped: npx is not on PATH");
  EXPECT_FALSE(testutil::Exists(desktopFile("Claude_a")));
}

}  // namespace
}  // namespace quorvex::agents
