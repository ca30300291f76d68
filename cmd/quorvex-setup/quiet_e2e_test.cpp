// The real program with --quiet against a machine of its own (E2EMachine): fake tools alone
// on PATH, a temp home, no display. Each case runs the program as administrators do and
// checks its exit status, what it printed, the files and the run's log.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "cmd/quorvex-setup/e2e_machine.h"
#include "internal/agents/plugin_outputs.h"
#include "internal/base/testutil.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"

namespace quorvex::workflow {

// Visible top-level windows of the process (quiet_e2e_*_test.cpp). On Linux the runs have no
// display at all, so a window the program tried to open would end it with status 1.
int TopLevelWindows(int pid);

namespace {

using namespace std::chrono_literals;
using testutil::Answering;
using testutil::Exists;
using testutil::ReadFile;
using testutil::ReadLines;
using Lines = std::vector<std::string>;

// A token in a server's env that must never reach the log, nor must an environment value.
const std::string kToken = "ghp_SeCrEt0token9f8e7d";
const std::string kEnvSecret = "env-secret-7c1a";
const std::string kCursorFile =
    "{\"mcpServers\": {\"github\": {\"command\": \"npx\", \"args\": "
    "[\"-y\", \"gh-mcp\"], \"env\": {\"GITHUB_TOKEN\": \"" +
    kToken + "\"}}}}\n";

std::filesystem::path U8(const std::string& s) {
  return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

struct Ran {
  int code = -1;
  std::string out;
};

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class Quiet : public ::testing::Test, public E2EMachine {
 protected:
  void SetUp() override {
    env().Set("XDG_STATE_HOME", Join("state"));
    env().Set("XDG_RUNTIME_DIR", Join("state"));
    env().Set("TMP", Join("state"));
    env().Set("TEMP", Join("state"));
    env().Set("QX_TEST_SECRET", kEnvSecret);
    // Without a display, a window the program tried to open would fail it with status 1.
    env().Unset("WAYLAND_DISPLAY");
    env().Set("SDL_VIDEODRIVER", "x11");
    testutil::WriteFile(cursorPath(), kCursorFile);
  }

  // In the platform's form, as the program names them.
  std::string cursorPath() const { return pathx::Join({Join("env-HOME/.cursor/mcp.json")}); }
  std::string vscodePath() const { return pathx::Join({Join("env-APPDATA/Code/User/mcp.json")}); }
  std::string desktopPath() const {
    return pathx::Join({Local(
        "Packages/Claude_pzs8sxrjxfjjc/LocalCache/Roaming/Claude/claude_desktop_config.json")});
  }
  std::string logFile() const { return Join("logs/setup.log"); }

  run::Cmd Start(const Lines& args) {
    run::Cmd cmd = run::Command(QX_SETUP_EXE, args);
    cmd.out = run::Sink::kCapture;
    cmd.err = run::Sink::kCapture;
    return cmd;
  }
  static Ran Finish(run::Cmd& cmd, const Error& started) {
    Ran r;
    Error err = started ? started : cmd.Wait();
    r.out = cmd.output();
    const std::string cause = err.Root().text();
    r.code = err ? (cause.starts_with("exit status ") ? std::stoi(cause.substr(12)) : -2) : 0;
    return r;
  }
  Ran Run(const Lines& args) {
    run::Cmd cmd = Start(args);
    Error started = cmd.Start();
    return Finish(cmd, started);
  }
};

TEST_F(Quiet, ConfiguresEveryFoundAppAndLogsWithoutSecrets) {
  Ran r = Run({"--quiet", "--accept-license"});
  ASSERT_EQ(r.code, 0) << r.out;
  for (const char* line : {"Cursor: configured", "ChatGPT: configured", "Claude: configured",
                           "VS Code: configured", "answered with 12 tools"}) {
    EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
  }
  const std::string cursor = ReadFile(cursorPath());
  EXPECT_TRUE(Has(cursor, kToken) && Has(cursor, "\"quorvex\"")) << cursor;
  EXPECT_TRUE(Has(ReadFile(vscodePath()), "\"quorvex\""));
  EXPECT_TRUE(Has(ReadFile(desktopPath()), "\"quorvex\""));

  // The log: a new file in the default folder, named in the output.
  const size_t at = r.out.find("Log: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  std::string path = r.out.substr(at + 5, r.out.find('\n', at) - at - 5);
  if (!path.empty() && path.back() == '\r') path.pop_back();
  const std::string dir =
      Join("state") + (pathx::kSep == '\\' ? "/Quorvex Setup" : "/quorvex-setup");
  EXPECT_TRUE(std::filesystem::equivalent(U8(path).parent_path(), U8(dir))) << path;
  EXPECT_TRUE(U8(path).filename().string().starts_with("quorvex-setup-")) << path;
  const std::string log = ReadFile(path);
  // Every command the fakes saw, each file written, the outcomes.
  for (const std::string& call : ReadLines(E2EMachine::log())) {
    std::string args = call.substr(call.find('\t') + 1);
    for (char& c : args) c = c == '\t' ? ' ' : c;
    EXPECT_TRUE(Has(log, args)) << call << "\n" << log;
  }
  for (const std::string& want :
       Lines{"Quorvex Setup ", "quiet run, licence accepted", "Cursor (cursor): found",
             "write: " + cursorPath(), "bytes before", "write: " + vscodePath(), "created, ",
             "write: " + desktopPath(), "server check: Quorvex MCP 1.4.2 answered with 12 tools",
             "Cursor: configured", "VS Code: configured",
             // No app runs here: nobody was asked to close, so the run did not wait.
             "asked no window to close: no wait", "exit status 0"}) {
    EXPECT_TRUE(Has(log, want)) << want << "\n" << log;
  }
  EXPECT_FALSE(Has(log, kToken)) << log;
  EXPECT_FALSE(Has(log, kEnvSecret)) << log;
}

// Without --apps a missing app is named for the administrator, but the run means every app
// found: only an app asked for by name fails the run by being absent.
TEST_F(Quiet, AMissingAppFailsTheRunOnlyWhenNamed) {
  std::filesystem::remove(U8(Local("Programs/Microsoft VS Code/Code.exe")));
  const struct {
    Lines args;
    int code;
  } cases[] = {
      {{"--quiet", "--accept-license"}, 0},
      {{"--quiet", "--accept-license", "--apps=cursor"}, 0},
      {{"--quiet", "--accept-license", "--apps=cursor,vscode"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    Ran r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << r.out;
    EXPECT_TRUE(Has(r.out, "Cursor: configured")) << r.out;
    EXPECT_EQ(Has(r.out, "VS Code: not installed"), c.args.size() == 2 || c.code == 1) << r.out;
    EXPECT_FALSE(Exists(vscodePath()));
  }
}

// Every status line of the output is a step, said once: the status the window sets again
// around each app is not repeated, while an app's own steps are said in each app's turn.
TEST_F(Quiet, EachStepIsPrintedOnce) {
  Ran r = Run({"--quiet", "--accept-license"});
  ASSERT_EQ(r.code, 0) << r.out;
  auto count = [&](const std::string& line) {
    int n = 0;
    for (size_t at = r.out.find(line); at != std::string::npos; at = r.out.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Writing configuration files\u2026"), 1) << r.out;
  EXPECT_EQ(count("Writing Cursor MCP config\u2026"), 1) << r.out;
  EXPECT_EQ(count("Asking selected apps to quit\u2026"), 1) << r.out;
  EXPECT_EQ(count("Adding the Quorvex marketplace\u2026"), 2) << "ChatGPT's and Claude's\n"
                                                              << r.out;
  const size_t writing = r.out.find("Writing configuration files\u2026");
  const size_t cursor = r.out.find("Writing Cursor MCP config\u2026");
  const size_t done = r.out.find("Cursor: configured");
  EXPECT_TRUE(writing < cursor && cursor < done) << r.out;
}

// The bytes of every file before the run's change, in the log's folder, named in the output
// and the log; a created file has none; a second run that changes nothing copies nothing.
TEST_F(Quiet, BacksUpEveryFileItChanges) {
  Ran r = Run({"--quiet", "--accept-license", "--log=" + logFile()});
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string said = "Backup of " + cursorPath() + ": ";
  const size_t at = r.out.find(said);
  ASSERT_NE(at, std::string::npos) << r.out;
  std::string copy = r.out.substr(at + said.size(), r.out.find('\n', at) - at - said.size());
  if (!copy.empty() && copy.back() == '\r') copy.pop_back();
  EXPECT_EQ(ReadFile(copy), kCursorFile);
  EXPECT_EQ(U8(copy).filename(), "cursor-mcp.json");
  EXPECT_TRUE(
      std::filesystem::equivalent(U8(copy).parent_path().parent_path(), U8(Join("logs/backups"))))
      << copy;
  EXPECT_TRUE(Has(r.out, vscodePath() + ": created (no backup)")) << r.out;
  EXPECT_TRUE(Has(r.out, desktopPath() + ": created (no backup)")) << r.out;
  const std::string log = ReadFile(logFile());
  EXPECT_TRUE(Has(log, "backup: " + cursorPath())) << log;
  EXPECT_TRUE(Has(log, "saved as " + copy)) << log;
  EXPECT_FALSE(Has(log, kToken)) << log;

  const std::string after = ReadFile(cursorPath());
  r = Run({"--quiet", "--accept-license", "--apps=cursor,vscode", "--log=" + logFile()});
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_FALSE(Has(r.out, "Backup of ")) << r.out;
  EXPECT_EQ(ReadFile(cursorPath()), after);
  EXPECT_TRUE(Has(ReadFile(logFile()), "unchanged: " + cursorPath()));
}

// Claude Code's and Codex's tools answering their list commands as the real ones do with
// the plug-in installed (or with nothing of ours), and their remove commands as on success.
void PluginTools(E2EMachine& m, bool installed) {
  namespace cap = agents::captured;
  using testutil::FakeAnswer;
  auto tool = [&](const char* name, std::string_view mkts, std::string_view list,
                  std::string_view uninstall, std::string_view mktRemove) {
    testutil::FakeTool t = Answering(m.log());
    t.answers.insert(
        t.answers.begin(),
        {FakeAnswer::When(2, "marketplace").Arg(3, "list").Out(std::string(mkts)),
         FakeAnswer::When(2, "list").Out(std::string(list)),
         FakeAnswer::When(2, "marketplace").Arg(3, "remove").Out(std::string(mktRemove)),
         FakeAnswer::When(2, "uninstall").Out(std::string(uninstall)),
         FakeAnswer::When(2, "remove").Out(std::string(uninstall))});
    m.CLI(name, t);
  };
  if (installed) {
    tool("claude", cap::kClaudeMarketplacesOurs, cap::kClaudePluginsConnected,
         cap::kClaudeUninstallOK, cap::kClaudeMarketplaceRemoveOK);
    tool("codex", cap::kCodexMarketplacesOurs, cap::kCodexPluginsConnected, cap::kCodexRemoveOK,
         cap::kCodexMarketplaceRemoveOK);
  } else {
    tool("claude", cap::kClaudeMarketplacesNone, cap::kClaudePluginsNone, "", "");
    tool("codex", cap::kCodexMarketplacesNone, cap::kCodexPluginsNone, "", "");
  }
}

Lines Changes(const std::string& log) {
  Lines out;
  for (const std::string& l : ReadLines(log)) {
    if (l.find("remove") != std::string::npos || l.find("uninstall") != std::string::npos) {
      out.push_back(l);
    }
  }
  return out;
}

// --status reads and writes nothing; --remove takes out our entries and plug-ins and nothing
// else, backs up each file first, and a second removal finds nothing to do.
TEST_F(Quiet, StatusAndRemove) {
  // The layout the strict rewrite keeps, so the file after removal is byte for byte this one.
  const std::string cursorBefore =
      "{\n  \"mcpServers\": {\n    \"github\": {\n      \"args\": [\n        \"-y\",\n"
      "        \"gh-mcp\"\n      ],\n      \"command\": \"npx\",\n      \"env\": {\n"
      "        \"GITHUB_TOKEN\": \"" +
      kToken + "\"\n      }\n    }\n  }\n}\n";
  testutil::WriteFile(cursorPath(), cursorBefore);
  PluginTools(*this, false);
  Ran r = Run({"--status"});
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Cursor: not connected (" + cursorPath() + ")")) << r.out;
  EXPECT_TRUE(Has(r.out, "VS Code: not connected (" + vscodePath() + ")")) << r.out;
  EXPECT_TRUE(Has(r.out, "ChatGPT: not connected (")) << r.out;
  EXPECT_TRUE(Has(r.out, " plugin list --json)")) << r.out;
  EXPECT_FALSE(Exists(Join("state/quorvex-setup")) || Exists(Join("state/Quorvex Setup")))
      << "no log";

  ASSERT_EQ(Run({"--quiet", "--accept-license", "--log=" + logFile()}).code, 0);
  PluginTools(*this, true);
  r = Run({"--status"});
  for (const char* app : {"Cursor", "ChatGPT", "Claude", "VS Code"}) {
    EXPECT_TRUE(Has(r.out, std::string(app) + ": connected (")) << app << "\n" << r.out;
  }
  EXPECT_TRUE(Has(r.out, desktopPath())) << r.out;
  const std::string vscodeInstalled = ReadFile(vscodePath());

  std::filesystem::remove(U8(E2EMachine::log()));
  const std::string removeLog = Join("logs/remove.log");
  r = Run({"--remove", "--log=" + removeLog});
  ASSERT_EQ(r.code, 0) << r.out;
  for (const char* app : {"Cursor", "ChatGPT", "Claude", "VS Code"}) {
    EXPECT_TRUE(Has(r.out, std::string(app) + ": removed")) << app << "\n" << r.out;
  }
  EXPECT_EQ(ReadFile(cursorPath()), cursorBefore);
  // Created by the install: what it holds besides our entry stays.
  EXPECT_EQ(ReadFile(vscodePath()), "{\n  \"servers\": {}\n}\n") << vscodeInstalled;
  EXPECT_EQ(ReadFile(desktopPath()), "{\n  \"mcpServers\": {}\n}\n");
  EXPECT_EQ(Changes(E2EMachine::log()),
            (Lines{"codex\tplugin\tremove\tquorvex-mcp@quorvex",
                   "codex\tplugin\tmarketplace\tremove\tquorvex",
                   "claude\tplugin\tuninstall\tquorvex-mcp@quorvex\t--scope\tuser",
                   "claude\tplugin\tmarketplace\tremove\tquorvex"}));
  // Each file's bytes before the removal, named in the output and the log.
  const std::string said = "Backup of " + cursorPath() + ": ";
  const size_t at = r.out.find(said);
  ASSERT_NE(at, std::string::npos) << r.out;
  std::string copy = r.out.substr(at + said.size(), r.out.find('\n', at) - at - said.size());
  if (!copy.empty() && copy.back() == '\r') copy.pop_back();
  EXPECT_NE(ReadFile(copy), cursorBefore) << "the installed file, with our entry";
  EXPECT_TRUE(Has(ReadFile(copy), "\"quorvex\""));
  EXPECT_TRUE(Has(r.out, "Backup of " + vscodePath() + ": ")) << r.out;
  const std::string log = ReadFile(removeLog);
  for (const std::string& want :
       Lines{"remove run", "write: " + cursorPath(), "write: " + vscodePath(),
             "write: " + desktopPath(), "backup: " + cursorPath(), " plugin uninstall ",
             " plugin marketplace remove quorvex", "Cursor: removed", "exit status 0"}) {
    EXPECT_TRUE(Has(log, want)) << want << "\n" << log;
  }
  EXPECT_FALSE(Has(log, kToken)) << log;

  // The tools now list nothing of ours; a second removal changes nothing.
  PluginTools(*this, false);
  std::filesystem::remove(U8(E2EMachine::log()));
  r = Run({"--remove", "--log=" + removeLog});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Nothing to remove: no app has Quorvex.")) << r.out;
  EXPECT_EQ(ReadFile(cursorPath()), cursorBefore);
  EXPECT_EQ(Changes(E2EMachine::log()), Lines{});
  r = Run({"--remove", "--apps=cursor"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Cursor: nothing to remove")) << r.out;
}

// Every app of the table in one run: each file written, each named in the log with where
// the app was found.
TEST_F(Quiet, ConfiguresEveryAppOfTheTable) {
  const Lines ids{"windsurf", "gemini", "copilot",  "cline",    "roo", "zed",
                  "opencode", "kiro",   "lmstudio", "continue", "qwen"};
  const std::map<std::string, std::string> files = InstallFileApps(ids);
  std::string list;
  for (const std::string& id : ids) list += (list.empty() ? "" : ",") + id;
  Ran r = Run({"--quiet", "--accept-license", "--apps=" + list, "--log=" + logFile()});
  ASSERT_EQ(r.code, 0) << r.out;
  const std::string log = ReadFile(logFile());
  for (const char* name : {"Windsurf", "Gemini CLI", "GitHub Copilot CLI", "Cline", "Roo Code",
                           "Zed", "OpenCode", "Kiro", "LM Studio", "Continue", "Qwen Code"}) {
    EXPECT_TRUE(Has(r.out, std::string(name) + ": configured")) << name << "\n" << r.out;
  }
  for (const auto& [id, file] : files) {
    EXPECT_TRUE(Has(ReadFile(file), "\"quorvex\"")) << id << ": " << file;
    EXPECT_TRUE(Has(log, file + ": written")) << file << "\n" << log;
    EXPECT_TRUE(Has(log, "(" + id + "): found at ")) << id << "\n" << log;
  }
  EXPECT_TRUE(Has(ReadFile(files.at("gemini")), "// my settings"));
}

TEST_F(Quiet, InvalidJSONFailsThatAppAloneAndLeavesItsFile) {
  const std::string broken = "{\"servers\": {\"x\": [1, 2,, 3]}}\n";
  testutil::WriteFile(vscodePath(), broken);
  Ran r = Run({"--quiet", "--accept-license", "--apps=vscode,cursor", "--log=" + logFile()});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "VS Code: failed")) << r.out;
  EXPECT_TRUE(Has(r.out, "Failed to install: VS Code.")) << r.out;
  EXPECT_TRUE(Has(r.out, "Cursor: configured")) << r.out;
  EXPECT_EQ(ReadFile(vscodePath()), broken);
  EXPECT_FALSE(Exists(desktopPath())) << "only the chosen apps";
  const std::string log = ReadFile(logFile());
  EXPECT_TRUE(Has(log, "VS Code: failed: " + vscodePath() + ": syntax error")) << log;
  EXPECT_TRUE(Has(log, "exit status 1")) << log;
}

TEST_F(Quiet, WithoutTheLicenceNothingChanges) {
  Ran r = Run({"--quiet", "--log=" + logFile()});
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_TRUE(Has(r.out, "--accept-license")) << r.out;
  EXPECT_EQ(ReadFile(cursorPath()), kCursorFile);
  EXPECT_FALSE(Exists(vscodePath()));
  EXPECT_EQ(ReadLines(E2EMachine::log()), Lines{}) << "no tool ran";
  EXPECT_TRUE(Has(ReadFile(logFile()), "licence agreement was not accepted"));
}

TEST_F(Quiet, UsageErrorsNameTheOption) {
  Ran r = Run({"--quiet", "--accept-license", "--apps=cursor,notepad"});
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_TRUE(Has(r.out, "\"notepad\"")) << r.out;
  r = Run({"--frobnicate"});
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_TRUE(Has(r.out, "unknown option: --frobnicate")) << r.out;
  EXPECT_EQ(ReadFile(cursorPath()), kCursorFile);
  r = Run({"--help"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Exit status of --quiet:")) << r.out;
}

TEST_F(Quiet, NodeMissingAndWingetFailing) {
  std::filesystem::remove(U8(pathx::LookPath("node").value));
  testutil::WriteFakeTool(bin(), "winget", Answering(E2EMachine::log(), "No package found\n", 1));
  Ran r = Run({"--quiet", "--accept-license", "--log=" + logFile()});
  EXPECT_EQ(r.code, 3) << r.out;
  EXPECT_TRUE(Has(r.out, "Node.js installation failed")) << r.out;
  EXPECT_EQ(ReadFile(cursorPath()), kCursorFile);
  EXPECT_FALSE(Exists(vscodePath()));
  const std::string log = ReadFile(logFile());
  for (const char* want :
       {"install -e --id OpenJS.NodeJS.LTS", "exit status 1 after", "| No package found",
        "Download the LTS installer: nodejs.org/en/download", "exit status 3"}) {
    EXPECT_TRUE(Has(log, want)) << want << "\n" << log;
  }
}

TEST_F(Quiet, NoAppToConfigure) {
  std::filesystem::remove_all(U8(home() + "/.cursor"));
  Ran r = Run({"--quiet", "--accept-license", "--apps=cursor"});
  EXPECT_EQ(r.code, 4) << r.out;
  EXPECT_TRUE(Has(r.out, "Cursor: not installed")) << r.out;
  EXPECT_EQ(ReadLines(E2EMachine::log()), Lines{}) << "nothing installed";
}

TEST_F(Quiet, ASecondRunWhileOneRunsIsRefused) {
  // The first run waits in its Node.js check until the file exists.
  const std::string go = Join("go");
  testutil::FakeTool node = Answering(E2EMachine::log(), "v22.3.0\n");
  node.answers.front().WaitFor(go);
  testutil::WriteFakeTool(bin(), "node", node);
  run::Cmd first = Start({"--quiet", "--accept-license", "--apps=cursor", "--log=" + logFile()});
  Error started = first.Start();
  ASSERT_TRUE(started.ok()) << started.text();
  for (int i = 0; i < 1500 && ReadLines(E2EMachine::log()).empty(); ++i) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_FALSE(ReadLines(E2EMachine::log()).empty()) << "the first run is in its Node.js check";
  EXPECT_EQ(TopLevelWindows(first.pid()), 0) << "no window in quiet mode";
  Ran second = Run({"--quiet", "--accept-license"});
  testutil::WriteFile(go, "");
  Ran r = Finish(first, started);
  EXPECT_EQ(second.code, 5) << second.out;
  EXPECT_TRUE(Has(second.out, "already running")) << second.out;
  EXPECT_EQ(r.code, 0) << r.out;
}

// Not quiet: the window's run, where no display can be reached. The window system would
// otherwise hand the program a driver that shows nothing, and it would wait unseen forever.
TEST_F(Quiet, WindowWithNoDisplayEndsSayingWhy) {
  if (pathx::kSep == '\\') GTEST_SKIP() << "a Windows program always has its desktop";
  env().Unset("SDL_VIDEODRIVER");
  env().Unset("DISPLAY");
  Ran r = Run({});
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "quorvex-setup: the window cannot be opened: no display")) << r.out;
}

}  // namespace
}  // namespace quorvex::workflow
