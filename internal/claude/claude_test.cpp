#include "internal/claude/claude.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "internal/base/env.h"
#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"
#include "internal/claude/claude_internal.h"
#include "internal/pathx/pathx.h"

namespace quorvex::claude {
namespace {

// A UTF-8 path for std::filesystem (a plain std::string is read in the ANSI code page on
// Windows, which cannot hold every profile folder's name).
std::filesystem::path U8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

using testutil::Answering;
using testutil::FakeAnswer;
using testutil::FakeTool;
using testutil::ReadLines;
using testutil::WriteFakeTool;
using Lines = std::vector<std::string>;

// npm and claude are .cmd scripts on Windows.
FakeTool Cmd(FakeTool tool) {
  tool.cmd = true;
  return tool;
}

class ClaudeTest : public ::testing::Test, public testutil::FakeMachine {
 protected:
  void SetUp() override { testutil::MakeDirs(pathx::homeDir()); }
  // A fake npm: `root -g` prints `root`; `install` logs, prints `out`, exits with `code` and,
  // on success, drops a claude launcher (logging its calls) where the real npm links the
  // commands of a --prefix install: into the prefix itself on Windows, its bin elsewhere.
  void FakeNPM(const std::string& root, const std::string& out = "", int code = 0) {
    FakeTool npm = Cmd(Answering(log()));
    npm.answers[0] = FakeAnswer::When(1, "root").Out(root + "\n");
    if (code == 0) {
      npm.answers.push_back(
          FakeAnswer::When(3, "--prefix")
              .Out(out)
              .Install(pathx::kSep == '\\' ? "{4}" : "{4}/bin", "claude", Cmd(Answering(log()))));
    }
    npm.answers.push_back(FakeAnswer().Out(out).Code(code));
    WriteFakeTool(bin(), "npm", npm);
  }
  // The path Install must use for the per-user npm prefix.
  std::string Prefix() const { return pathx::Join({pathx::homeDir(), ".local"}); }
  Error Install() {
    return claude::Install([this](const std::string& l) { progress_.push_back(l); });
  }

  Lines progress_;
};

const std::string kMarketplaceAdd = "claude\tplugin\tmarketplace\tadd\tquorvex/quorvex-agent-kit";
const std::string kPluginUser = "claude\tplugin\tinstall\tquorvex-mcp@quorvex\t--scope\tuser";
const std::string kPluginPlain = "claude\tplugin\tinstall\tquorvex-mcp@quorvex";

TEST_F(ClaudeTest, ToolsPresentOnlyRegistersThePlugin) {
  WriteFakeTool(bin(), "git", Answering(log()));
  WriteFakeTool(bin(), "claude", Cmd(Answering(log())));
  WriteFakeTool(bin(), "winget", Answering(log()));
  WriteFakeTool(bin(), "npm", Cmd(Answering(log())));
  EXPECT_TRUE(Install().ok());
  EXPECT_EQ(ReadLines(log()), (Lines{kMarketplaceAdd, kPluginUser}));
  EXPECT_EQ(progress_,
            (Lines{"Adding the Quorvex marketplace…", "Installing the Quorvex plugin…"}));
}

TEST_F(ClaudeTest, MarketplaceAndPluginAnswers) {
  WriteFakeTool(bin(), "git", Answering(log()));
  struct Case {
    std::string name;
    std::vector<FakeAnswer> answers;
    Lines calls;
    std::string err;  // "" = success; otherwise a text the error must contain
  } cases[] = {
      {"marketplace already added",
       {FakeAnswer::When(2, "marketplace").Out("Marketplace ALREADY installed\n").Code(1)},
       {kMarketplaceAdd, kPluginUser},
       ""},
      {"marketplace fails",
       {FakeAnswer::When(2, "marketplace").Out("network down\n").Code(1)},
       {kMarketplaceAdd},
       "marketplace add quorvex/quorvex-agent-kit: exit status 1\nnetwork down"},
      {"no --scope in an older CLI",
       {FakeAnswer().Has("--scope").Out("error: unknown option '--scope'\n").Code(1)},
       {kMarketplaceAdd, kPluginUser, kPluginPlain},
       ""},
      {"retry without scope fails too",
       {FakeAnswer().Has("--scope").Out("Unknown flag: --scope\n").Code(1),
        FakeAnswer::When(2, "install").Out("boom\n").Code(2)},
       {kMarketplaceAdd, kPluginUser, kPluginPlain},
       "plugin install quorvex-mcp@quorvex: exit status 2\nboom"},
      {"plugin already installed is an error",
       {FakeAnswer::When(2, "install").Out("plugin already installed\n").Code(1)},
       {kMarketplaceAdd, kPluginUser},
       "--scope user: exit status 1\nplugin already installed"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(U8(log()));
    FakeTool claude = Cmd(Answering(log()));
    claude.answers = c.answers;
    WriteFakeTool(bin(), "claude", claude);
    Error err = Install();
    EXPECT_EQ(ReadLines(log()), c.calls) << c.name;
    if (c.err.empty()) {
      EXPECT_TRUE(err.ok()) << c.name << ": " << err.text();
    } else {
      EXPECT_NE(err.text().find(c.err), std::string::npos) << c.name << ": " << err.text();
    }
  }
}

TEST_F(ClaudeTest, GitInstall) {
  WriteFakeTool(bin(), "claude", Cmd(Answering(log())));
  EXPECT_EQ(Install().text(), "install Git from https://git-scm.com/download/win");
  EXPECT_EQ(progress_, Lines{"Installing Git…"});

  // winget runs but git stays out of reach.
  WriteFakeTool(bin(), "winget", Answering(log()));
  EXPECT_EQ(Install().text(),
            "git is not on PATH. Install Git from https://git-scm.com and run the installer again");
  EXPECT_EQ(ReadLines(log()), Lines{"winget\tinstall\t-e\t--id\tGit.Git\t--accept-package-"
                                    "agreements\t--accept-source-agreements"});

  // winget puts git where Refresh looks.
  FakeTool winget;
  winget.answers.push_back(
      FakeAnswer().Install(pathx::Join({env::Get("ProgramFiles"), "Git", "cmd"}), "git", {}));
  WriteFakeTool(bin(), "winget", winget);
  EXPECT_TRUE(Install().ok());
}

TEST_F(ClaudeTest, ClaudeCLIInstall) {
  WriteFakeTool(bin(), "git", Answering(log()));
  EXPECT_EQ(Install().text(), "npm not found; Node.js 20+ is required");
  EXPECT_EQ(progress_, Lines{"Installing Claude Code CLI…"});

  // A global install that leaves no claude on PATH.
  std::string root = Join("npm-global/lib/node_modules");
  FakeNPM(root);
  EXPECT_EQ(Install().text(),
            "claude CLI is not on PATH yet. Close this installer and run it again");
  EXPECT_EQ(ReadLines(log()),
            (Lines{"npm\troot\t-g", "npm\tinstall\t-g\t@anthropic-ai/claude-code"}));
  EXPECT_TRUE(std::filesystem::is_empty(U8(root))) << "the probe file must be gone";
}

TEST_F(ClaudeTest, InstallClaudeCLIPrefixRules) {
  std::string prefix = Prefix();
  std::string writable = Join("global");
  // Under a regular file nothing can be created, whoever runs the test.
  testutil::WriteFile(Join("file"), "x");
  std::string blocked = Join("file/lib/node_modules");
  const std::string global = "npm\tinstall\t-g\t@anthropic-ai/claude-code";
  const std::string user = "npm\tinstall\t-g\t--prefix\t" + prefix + "\t@anthropic-ai/claude-code";
  struct Case {
    std::string name, root, out;
    int code;
    Lines installs;
    bool ok;
  } cases[] = {
      {"writable root", writable, "", 0, {global}, true},
      {"empty root answer", "", "", 0, {user}, true},
      {"root not writable", blocked, "", 0, {user}, true},
      {"prefix run denied too: no further retry",
       blocked,
       "npm ERR! code EACCES",
       243,
       {user},
       false},
      {"global run denied: one retry under the prefix",
       writable,
       "Error: EPERM: operation not permitted",
       1,
       {global, user},
       false},
      {"other failure: no retry", writable, "ETIMEDOUT", 1, {global}, false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(U8(log()));
    FakeNPM(c.root, c.out, c.code);
    Error err = installClaudeCLI(pathx::LookPath("npm").value);
    Lines installs;
    for (const std::string& l : ReadLines(log())) {
      if (l.rfind("npm\tinstall", 0) == 0) installs.push_back(l);
    }
    EXPECT_EQ(installs, c.installs) << c.name;
    EXPECT_EQ(err.ok(), c.ok) << c.name << ": " << err.text();
  }
  EXPECT_TRUE(std::filesystem::is_directory(U8(pathx::Join({prefix, "bin"}))));
}

TEST_F(ClaudeTest, UserPrefixInstallMakesClaudeReachable) {
  WriteFakeTool(bin(), "git", Answering(log()));
  testutil::WriteFile(Join("file"), "x");
  FakeNPM(Join("file/root"));
  // The launcher lands where npm puts it (HOME\.local on Windows, which no search path
  // names; HOME/.local/bin elsewhere, which Refresh puts on PATH), and it is the one that runs.
  Error err = Install();
  EXPECT_TRUE(err.ok()) << err.text();
  const Lines installs = {
      "npm\troot\t-g", "npm\tinstall\t-g\t--prefix\t" + Prefix() + "\t@anthropic-ai/claude-code"};
  EXPECT_EQ(ReadLines(log()), (Lines{installs[0], installs[1], kMarketplaceAdd, kPluginUser}));

  // The next run finds that install and runs no npm.
  std::filesystem::remove(U8(log()));
  EXPECT_TRUE(Install().ok());
  EXPECT_EQ(ReadLines(log()), (Lines{kMarketplaceAdd, kPluginUser}));
}

// Claude Desktop's program, where its installer puts it, and its own call log: "Claude.exe"
// on Windows, where a look-up of "claude" matches it since file names ignore case.
std::string DesktopClaude(const testutil::FakeMachine& m, const std::string& log) {
  return WriteFakeTool(m.Local("Programs/Claude"), pathx::kSep == '\\' ? "Claude" : "claude",
                       Answering(log));
}

TEST_F(ClaudeTest, ClaudeDesktopIsNeverTheCLI) {
  const std::string desktopLog = Join("desktop-log");
  DesktopClaude(*this, desktopLog);
  WriteFakeTool(bin(), "git", Answering(log()));
  // The desktop alone: the CLI is installed, then run.
  testutil::WriteFile(Join("file"), "x");
  FakeNPM(Join("file/root"));
  Error err = Install();
  EXPECT_TRUE(err.ok()) << err.text();
  EXPECT_EQ(ReadLines(log()),
            (Lines{"npm\troot\t-g",
                   "npm\tinstall\t-g\t--prefix\t" + Prefix() + "\t@anthropic-ai/claude-code",
                   kMarketplaceAdd, kPluginUser}));
  EXPECT_EQ(progress_[0], "Installing Claude Code CLI…");

  // A CLI later on the path than the desktop's folder, which Refresh puts first.
  std::filesystem::remove_all(U8(Prefix()));
  std::filesystem::remove(U8(log()));
  WriteFakeTool(bin(), "claude", Cmd(Answering(log())));
  EXPECT_TRUE(Install().ok());
  EXPECT_EQ(ReadLines(log()), (Lines{kMarketplaceAdd, kPluginUser}));
  EXPECT_EQ(ReadLines(desktopLog), Lines{}) << "the desktop app must never run";
}

TEST_F(ClaudeTest, DesktopLocations) {
  const std::string exe = pathx::kSep == '\\' ? "Claude.exe" : "claude";
  struct Case {
    std::string path;
    bool desktop;
  } cases[] = {
      {Local("Programs/Claude/" + exe), true},
      {Local("Programs/claude-desktop/" + exe), true},
      {Local("Programs/claude/claude.cmd"), true},
      {pathx::Join({env::Get("ProgramFiles"), "Claude", exe}), true},
      {Local("AnthropicClaude/claude.exe"), true},
      {Local("AnthropicClaude/app-0.9.3/claude.exe"), true},
      {Local("AnthropicClaude/other/claude.exe"), false},
      {Local("Programs/ClaudeCode/claude.exe"), false},
      {Local("Programs/Claude/sub/claude.exe"), false},
      {pathx::Join({pathx::homeDir(), ".local", "bin", "claude.exe"}), false},
      {Join("env-APPDATA/npm/claude.cmd"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isDesktopClaude(c.path), c.desktop) << c.path;

  // The folders follow the variables.
  env().Unset("LOCALAPPDATA");
  EXPECT_FALSE(isDesktopClaude(Local("Programs/Claude/" + exe)));
}

TEST(ClaudeDesktopAlias, ThePackageDecides) {
  const auto alias = [](std::string package) {
    return pathx::AliasInfo{true, pathx::AppAlias{package, package + "!App", "C:\\x\\y.exe"}};
  };
  EXPECT_FALSE(desktopAlias({}));
  EXPECT_TRUE(desktopAlias({true, std::nullopt}));  // unreadable: never run it as the CLI
  EXPECT_TRUE(desktopAlias(alias("Claude_pzs8sxrjxfjjc")));
  EXPECT_TRUE(desktopAlias(alias("claude_pzs8sxrjxfjjc")));
  EXPECT_FALSE(desktopAlias(alias("Microsoft.DesktopAppInstaller_8wekyb3d8bbwe")));
  EXPECT_FALSE(desktopAlias(alias("ClaudeCode_1")));
}

TEST_F(ClaudeTest, UserNPMPrefix) {
  Result<std::string> p = userNPMPrefix();
  EXPECT_TRUE(p.err.ok()) << p.err.text();
  EXPECT_EQ(p.value, Prefix());
  EXPECT_TRUE(std::filesystem::is_directory(U8(pathx::Join({Prefix(), "bin"}))));

  // The home variable of either platform.
  const auto setHome = [this](const std::string& dir) {
    for (const char* var : {"HOME", "USERPROFILE"}) env().Set(var, dir);
  };
  testutil::TempDir other;
  setHome(other.path());
  testutil::WriteFile(other.Join(".local"), "not a directory");
  p = userNPMPrefix();
  EXPECT_EQ(p.err.text().rfind("cannot create " + other.Join(".local") + ": ", 0), 0u)
      << p.err.text();

  for (const char* var : {"HOME", "USERPROFILE"}) env().Unset(var);
  EXPECT_TRUE(userNPMPrefix().err);
}

TEST_F(ClaudeTest, DirWritable) {
  EXPECT_FALSE(dirWritable(""));
  std::string fresh = Join("a/b/c");
  EXPECT_TRUE(dirWritable(fresh));
  EXPECT_TRUE(std::filesystem::is_empty(U8(fresh)));
  testutil::WriteFile(Join("file"), "x");
  EXPECT_FALSE(dirWritable(Join("file")));
  EXPECT_FALSE(dirWritable(Join("file/sub")));
}

TEST(ClaudeMarkers, Table) {
  struct Case {
    std::string text;
    bool denied, unknown;
  } cases[] = {
      {"npm ERR! code EACCES", true, false},
      {"Error: EPERM: operation not permitted", true, false},
      {"mkdir: Permission Denied", true, false},
      {"Access is denied.", true, false},
      {"error: Unknown option '--scope'", false, true},
      {"unknown flag: --scope", false, true},
      {"exit status 1", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(permissionDenied(Error(c.text)), c.denied) << c.text;
    EXPECT_EQ(unknownOption(Error(c.text)), c.unknown) << c.text;
  }
  EXPECT_FALSE(permissionDenied(Error()));
  EXPECT_FALSE(unknownOption(Error()));
  EXPECT_TRUE(hasPrefixFlag({"install", "--prefix", "x"}));
  EXPECT_FALSE(hasPrefixFlag({"install", "--prefix=x", "-g"}));
}

}  // namespace
}  // namespace quorvex::claude
