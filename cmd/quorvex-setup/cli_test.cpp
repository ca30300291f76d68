#include "cmd/quorvex-setup/cli.h"

#include <gtest/gtest.h>

namespace quorvex::workflow {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, ModesOptionsAndUsageErrors) {
  struct Case {
    Args args;
    bool windows;
    CommandLine::Mode mode;
    Args apps;
    bool accept;
    std::string log, error;
  };
  const Case cases[] = {
      {{}, false, CommandLine::kWindow, {}, false, "", ""},
      {{"--log=/tmp/a b.log"}, false, CommandLine::kWindow, {}, false, "/tmp/a b.log", ""},
      {{"--log", "x.log"}, false, CommandLine::kWindow, {}, false, "x.log", ""},
      {{"--quiet", "--accept-license"}, false, CommandLine::kQuiet, {}, true, "", ""},
      // Names as administrators type them; ChatGPT's app is the codex entry; repeats once.
      {{"--quiet", "--apps=VSCode,chatgpt,cursor,codex"},
       false,
       CommandLine::kQuiet,
       {"vscode", "codex", "cursor"},
       false,
       "",
       ""},
      {{"--quiet", "--apps", "claude"}, false, CommandLine::kQuiet, {"claude"}, false, "", ""},
      {{"/S", "--accept-license"}, true, CommandLine::kQuiet, {}, true, "", ""},
      {{"/QUIET"}, true, CommandLine::kQuiet, {}, false, "", ""},
      {{"/?"}, true, CommandLine::kHelp, {}, false, "", ""},
      // --help wins over anything, a wrong option included.
      {{"--bogus", "--help"}, false, CommandLine::kHelp, {}, false, "", ""},
      {{"--license", "--version"}, false, CommandLine::kVersion, {}, false, "", ""},
      {{"--license"}, false, CommandLine::kLicense, {}, false, "", ""},
      // Usage errors name what was wrong.
      {{"--quiet", "--bogus"},
       false,
       CommandLine::kQuiet,
       {},
       false,
       "",
       "unknown option: --bogus"},
      {{"/S"}, false, CommandLine::kWindow, {}, false, "", "unknown option: /S"},
      {{"--quiet", "--apps=cursor,,vscode"},
       false,
       CommandLine::kQuiet,
       {"cursor"},
       false,
       "",
       "unknown app in --apps: \"\" (choose from cursor, chatgpt, claude, vscode, windsurf, "
       "gemini, copilot, cline, roo, zed, "
       "opencode, kiro, lmstudio, continue, qwen)"},
      {{"--quiet", "--apps=cursor,notepad"},
       false,
       CommandLine::kQuiet,
       {"cursor"},
       false,
       "",
       "unknown app in --apps: \"notepad\" (choose from cursor, chatgpt, claude, vscode, windsurf, "
       "gemini, copilot, cline, roo, zed, "
       "opencode, kiro, lmstudio, continue, qwen)"},
      {{"--quiet", "--apps=Zed,qwen,chatgpt,LMStudio,zed"},
       false,
       CommandLine::kQuiet,
       {"zed", "qwen", "codex", "lmstudio"},
       false,
       "",
       ""},
      {{"--quiet", "--apps"}, false, CommandLine::kQuiet, {}, false, "", "--apps needs a value"},
      {{"--log="}, false, CommandLine::kWindow, {}, false, "", "--log needs a file"},
      {{"--apps=cursor"},
       false,
       CommandLine::kWindow,
       {"cursor"},
       false,
       "",
       "--apps goes with --quiet or --remove"},
      // Status and removal: no window, no licence; the status writes nothing, not even a log.
      {{"--status"}, false, CommandLine::kStatus, {}, false, "", ""},
      {{"--remove"}, false, CommandLine::kRemove, {}, false, "", ""},
      {{"--remove", "--apps=ChatGPT,claude", "--log", "r.log"},
       false,
       CommandLine::kRemove,
       {"codex", "claude"},
       false,
       "r.log",
       ""},
      {{"--quiet", "--remove"}, false, CommandLine::kRemove, {}, false, "", ""},
      {{"--status", "--log=s.log"},
       false,
       CommandLine::kStatus,
       {},
       false,
       "s.log",
       "--log does not go with --status"},
      {{"--status", "--remove"},
       false,
       CommandLine::kStatus,
       {},
       false,
       "",
       "--status and --remove go alone"},
      {{"--accept-license"},
       false,
       CommandLine::kWindow,
       {},
       true,
       "",
       "--accept-license goes with --quiet"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    CommandLine cl = ParseCommandLine(c.args, c.windows);
    EXPECT_EQ(cl.mode, c.mode) << line;
    EXPECT_EQ(cl.apps, c.apps) << line;
    EXPECT_EQ(cl.acceptLicense, c.accept) << line;
    EXPECT_EQ(cl.logFile, c.log) << line;
    EXPECT_EQ(cl.error, c.error) << line;
  }
}

TEST(CommandLine, HelpNamesEveryOptionExitStatusAndTheLogFolder) {
  const std::string help = HelpText(true, "%TEMP%\\Quorvex Setup");
  for (const char* want :
       {"--quiet", "/quiet or /S", "--apps=LIST", "--accept-license", "--license", "--log=FILE",
        "--version", "(also /?)", "%TEMP%\\Quorvex Setup", "  0  every chosen app configured",
        "  3  Node.js 20+ missing and not installed", "  4  no app to configure", "--status",
        "--remove", "Exit status of --remove:", "or nothing to remove", "backups/"}) {
    EXPECT_NE(help.find(want), std::string::npos) << want;
  }
  for (const char* id :
       {"cursor", "chatgpt", "claude", "vscode", "windsurf", "gemini", "copilot", "cline", "roo",
        "zed", "opencode", "kiro", "lmstudio", "continue", "qwen"}) {
    EXPECT_NE(help.find(std::string(" ") + id), std::string::npos) << id;
  }
  EXPECT_EQ(HelpText(false, "x").find("/S"), std::string::npos);
  EXPECT_EQ(VersionText(), "Quorvex Setup " QX_VERSION "\n");
  const std::string license = LicenseText();
  EXPECT_EQ(license.rfind("Quorvex Setup licence agreement, version 1.1.0, ", 0), 0u) << license;
  EXPECT_NE(license.find("1. Who you are contracting with"), std::string::npos);
}

}  // namespace
}  // namespace quorvex::workflow
