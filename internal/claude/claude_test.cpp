#include "internal/claude/claude.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "internal/base/env.h"
#include "internal/base/testutil.h"
#include "internal/claude/claude_internal.h"

namespace quorvex::claude {
namespace {

using testutil::ReadLines;
using testutil::ShellQuote;
using testutil::WriteRecordingTool;
using testutil::WriteScript;
using Lines = std::vector<std::string>;

class ClaudeTest : public ::testing::Test, public testutil::FakeMachine {
 protected:
  void SetUp() override { testutil::MakeDirs(home()); }
  // A fake npm: `root -g` prints `root`; `install` logs, prints `out`, exits with `code` and,
  // on success, drops a claude launcher into the --prefix bin directory (if any).
  void FakeNPM(const std::string& root, const std::string& out = "", int code = 0) {
    Tool("npm", "if [ \"$1\" = root ]; then echo " + ShellQuote(root) +
                    "; exit 0; fi\n"
                    "printf '%s' " +
                    ShellQuote(out) + "\n[ " + std::to_string(code) + " = 0 ] || exit " +
                    std::to_string(code) +
                    "\nif [ \"$3\" = --prefix ]; then printf '#!/bin/sh\\n' > \"$4/bin/claude\"; "
                    "/bin/chmod +x \"$4/bin/claude\"; fi\n");
  }
  Error Install() {
    return claude::Install([this](const std::string& l) { progress_.push_back(l); });
  }

  Lines progress_;
};

const std::string kMarketplaceAdd = "claude\tplugin\tmarketplace\tadd\tquorvex/quorvex-agent-kit";
const std::string kPluginUser = "claude\tplugin\tinstall\tquorvex-mcp@quorvex\t--scope\tuser";
const std::string kPluginPlain = "claude\tplugin\tinstall\tquorvex-mcp@quorvex";

TEST_F(ClaudeTest, ToolsPresentOnlyRegistersThePlugin) {
  WriteRecordingTool(bin(), "git", log());
  WriteRecordingTool(bin(), "claude", log());
  WriteRecordingTool(bin(), "winget", log());
  WriteRecordingTool(bin(), "npm", log());
  EXPECT_TRUE(Install().ok());
  EXPECT_EQ(ReadLines(log()), (Lines{kMarketplaceAdd, kPluginUser}));
  EXPECT_EQ(progress_,
            (Lines{"Adding the Quorvex marketplace…", "Installing the Quorvex plugin…"}));
}

TEST_F(ClaudeTest, MarketplaceAndPluginAnswers) {
  WriteRecordingTool(bin(), "git", log());
  struct Case {
    std::string name, script;
    Lines calls;
    std::string err;  // "" = success; otherwise a text the error must contain
  } cases[] = {
      {"marketplace already added",
       "[ \"$2\" = marketplace ] && { echo 'Marketplace ALREADY installed'; exit 1; }\nexit 0\n",
       {kMarketplaceAdd, kPluginUser},
       ""},
      {"marketplace fails",
       "[ \"$2\" = marketplace ] && { echo 'network down'; exit 1; }\nexit 0\n",
       {kMarketplaceAdd},
       "marketplace add quorvex/quorvex-agent-kit: exit status 1\nnetwork down"},
      {"no --scope in an older CLI",
       "case \"$*\" in *--scope*) echo \"error: unknown option '--scope'\"; exit 1;; esac\nexit "
       "0\n",
       {kMarketplaceAdd, kPluginUser, kPluginPlain},
       ""},
      {"retry without scope fails too",
       "case \"$*\" in *--scope*) echo 'Unknown flag: --scope'; exit 1;; esac\n"
       "[ \"$2\" = install ] && { echo 'boom'; exit 2; }\nexit 0\n",
       {kMarketplaceAdd, kPluginUser, kPluginPlain},
       "plugin install quorvex-mcp@quorvex: exit status 2\nboom"},
      {"plugin already installed is an error",
       "[ \"$2\" = install ] && { echo 'plugin already installed'; exit 1; }\nexit 0\n",
       {kMarketplaceAdd, kPluginUser},
       "--scope user: exit status 1\nplugin already installed"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log());
    Tool("claude", c.script);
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
  WriteRecordingTool(bin(), "claude", log());
  EXPECT_EQ(Install().text(), "install Git from https://git-scm.com/download/win");
  EXPECT_EQ(progress_, Lines{"Installing Git…"});

  // winget runs but git stays out of reach.
  WriteRecordingTool(bin(), "winget", log());
  EXPECT_EQ(Install().text(),
            "git is not on PATH. Install Git from https://git-scm.com and run the installer again");
  EXPECT_EQ(ReadLines(log()), Lines{"winget\tinstall\t-e\t--id\tGit.Git\t--accept-package-"
                                    "agreements\t--accept-source-agreements"});

  // winget puts git where Refresh looks.
  std::string gitcmd = env::Get("ProgramFiles") + "/Git/cmd";
  WriteScript(bin(), "winget",
              "/bin/mkdir -p " + ShellQuote(gitcmd) + "\nprintf '#!/bin/sh\\n' > " +
                  ShellQuote(gitcmd + "/git") + "\n/bin/chmod +x " + ShellQuote(gitcmd + "/git") +
                  "\n");
  EXPECT_TRUE(Install().ok());
}

TEST_F(ClaudeTest, ClaudeCLIInstall) {
  WriteRecordingTool(bin(), "git", log());
  EXPECT_EQ(Install().text(), "npm not found; Node.js 20+ is required");
  EXPECT_EQ(progress_, Lines{"Installing Claude Code CLI…"});

  // A global install that leaves no claude on PATH.
  std::string root = Join("npm-global/lib/node_modules");
  FakeNPM(root);
  EXPECT_EQ(Install().text(),
            "claude CLI is not on PATH yet. Close this installer and run it again");
  EXPECT_EQ(ReadLines(log()),
            (Lines{"npm\troot\t-g", "npm\tinstall\t-g\t@anthropic-ai/claude-code"}));
  EXPECT_TRUE(std::filesystem::is_empty(root)) << "the probe file must be gone";
}

TEST_F(ClaudeTest, InstallClaudeCLIPrefixRules) {
  std::string npm = bin() + "/npm";
  std::string prefix = home() + "/.local";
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
    std::filesystem::remove(log());
    FakeNPM(c.root, c.out, c.code);
    Error err = installClaudeCLI(npm);
    Lines installs;
    for (const std::string& l : ReadLines(log())) {
      if (l.rfind("npm\tinstall", 0) == 0) installs.push_back(l);
    }
    EXPECT_EQ(installs, c.installs) << c.name;
    EXPECT_EQ(err.ok(), c.ok) << c.name << ": " << err.text();
  }
  EXPECT_TRUE(std::filesystem::is_directory(prefix + "/bin"));
}

TEST_F(ClaudeTest, UserPrefixInstallMakesClaudeReachable) {
  WriteRecordingTool(bin(), "git", log());
  testutil::WriteFile(Join("file"), "x");
  FakeNPM(Join("file/root"));
  // The fake launcher lands in HOME/.local/bin, which Refresh puts on PATH.
  EXPECT_TRUE(Install().ok());
  EXPECT_EQ(ReadLines(log()), (Lines{"npm\troot\t-g", "npm\tinstall\t-g\t--prefix\t" + home() +
                                                          "/.local\t@anthropic-ai/claude-code"}));
}

TEST_F(ClaudeTest, UserNPMPrefix) {
  Result<std::string> p = userNPMPrefix();
  EXPECT_TRUE(p.err.ok()) << p.err.text();
  EXPECT_EQ(p.value, home() + "/.local");
  EXPECT_TRUE(std::filesystem::is_directory(home() + "/.local/bin"));

  testutil::TempDir other;
  env().Set("HOME", other.path());
  testutil::WriteFile(other.Join(".local"), "not a directory");
  p = userNPMPrefix();
  EXPECT_EQ(p.err.text().rfind("cannot create " + other.Join(".local") + ": ", 0), 0u)
      << p.err.text();

  env().Unset("HOME");
  EXPECT_TRUE(userNPMPrefix().err);
}

TEST_F(ClaudeTest, DirWritable) {
  EXPECT_FALSE(dirWritable(""));
  std::string fresh = Join("a/b/c");
  EXPECT_TRUE(dirWritable(fresh));
  EXPECT_TRUE(std::filesystem::is_empty(fresh));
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
