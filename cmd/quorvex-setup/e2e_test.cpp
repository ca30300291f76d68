// The real workflow over the real packages, against a machine of its own: a temp home and
// profile folders, and fake node, npx, npm, winget, git, claude, codex, xdg-open and xdg-mime
// first (and alone) on PATH, each recording its calls in one log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "cmd/quorvex-setup/e2e_machine.h"
#include "cmd/quorvex-setup/real_ops.h"
#include "cmd/quorvex-setup/workflow.h"
#include "internal/agents/desktop_entry.h"
#include "internal/base/env.h"
#include "internal/base/testutil.h"
#include "internal/mcp/check.h"
#include "internal/mcp/edit.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"
#include "internal/ui/host.h"

namespace quorvex::workflow {
namespace {

using namespace std::chrono_literals;
using testutil::Answering;
using testutil::FakeAnswer;
using testutil::FakeTool;
using testutil::ReadFile;
using testutil::ReadLines;
using Lines = std::vector<std::string>;

// Every status text the window would have been asked to show, in order.
class StatusLog : public ui::Invalidator {
 public:
  explicit StatusLog(ui::Host& h) : h_(h) {}
  void Invalidate() override {
    std::lock_guard lock(h_.mu);
    if (texts.empty() || texts.back() != h_.status) texts.push_back(h_.status);
  }
  Lines texts;
  // The texts so far, one per line, for a failure's message.
  std::string Shown() {
    std::lock_guard lock(h_.mu);
    std::string out;
    for (const std::string& t : texts) out += "\n  " + t;
    return out;
  }

 private:
  ui::Host& h_;
};

const std::string kWarm = "npx\t-y\t--package=@quorvex/mcp-server\t--\tnode\t-e\tprocess.exit(0)";
const std::string kServe = "npx\t-y\t@quorvex/mcp-server";
const std::string kCodexAdd = "codex\tplugin\tmarketplace\tadd\tquorvex/quorvex-agent-kit";
const std::string kCodexPlugin = "codex\tplugin\tadd\tquorvex-mcp@quorvex";
const std::string kClaudeAdd = "claude\tplugin\tmarketplace\tadd\tquorvex/quorvex-agent-kit";
const std::string kClaudePlugin = "claude\tplugin\tinstall\tquorvex-mcp@quorvex\t--scope\tuser";

std::string serverFile(const std::string& key, const std::string& command, bool typed) {
  return "{\n  \"" + key +
         "\": {\n    \"quorvex\": {\n      \"args\": [\n        \"-y\",\n        "
         "\"@quorvex/mcp-server\"\n      ],\n      \"command\": \"" +
         command + "\"" + (typed ? ",\n      \"type\": \"stdio\"" : "") + "\n    }\n  }\n}\n";
}

// A UTF-8 path for std::filesystem (a plain std::string is read in the ANSI code page on
// Windows).
std::filesystem::path U8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Removes the program the search path finds for the name.
void removeProgram(const std::string& name) {
  std::filesystem::remove(U8(pathx::LookPath(name).value));
}

class EndToEnd : public ::testing::Test, public E2EMachine {
 protected:
  void SetUp() override {
    ops_ = RealOps();
    ops_.Sleep = [](std::chrono::milliseconds) {};
  }

  std::vector<ui::JobState> Jobs() {
    std::lock_guard lock(h_.mu);
    std::vector<ui::JobState> out;
    for (const ui::jobRow& j : h_.jobs) out.push_back(j.State);
    return out;
  }
  template <typename T>
  T Locked(T ui::Host::*field) {
    std::lock_guard lock(h_.mu);
    return h_.*field;
  }
  Lines WaitLines(size_t n) {
    for (int i = 0; i < 1500 && ReadLines(log()).size() < n; ++i) std::this_thread::sleep_for(20ms);
    return ReadLines(log());
  }

  Ops ops_;
  ui::Host h_;
};

TEST_F(EndToEnd, EverythingPresent) {
  StatusLog status(h_);
  h_.SetWindow(&status);
  Workflow wf(ops_);
  wf.onStart(h_);
  {
    std::lock_guard lock(h_.mu);
    ASSERT_EQ(h_.phase, ui::phaseSelect);
    ASSERT_EQ(h_.rows.size(), 4u);
    for (const auto& r : h_.rows) EXPECT_TRUE(r->opt.Found) << r->opt.ID;
  }
  wf.onInstall(ui::Selection{{"cursor", "codex", "claude", "vscode"}}, h_);

  EXPECT_EQ(Locked(&ui::Host::phase), ui::phaseDone);
  EXPECT_EQ(Locked(&ui::Host::hint), "");
  EXPECT_EQ(Locked(&ui::Host::check), "Quorvex MCP 1.4.2 answered with 12 tools");
  EXPECT_TRUE(Locked(&ui::Host::checkOK));
  EXPECT_EQ(Jobs(), (std::vector<ui::JobState>(4, ui::jobDone)));
  EXPECT_EQ(ReadLines(log()),
            (Lines{"node\t-v", kWarm, kServe, kCodexAdd, kCodexPlugin, kClaudeAdd, kClaudePlugin}))
      << "the status lines shown: " << status.Shown();
  EXPECT_EQ(ReadFile(Join("env-HOME/.cursor/mcp.json")), serverFile("mcpServers", "npx", false));
  EXPECT_EQ(ReadFile(Join("env-APPDATA/Code/User/mcp.json")), serverFile("servers", "npx", true));
  // The desktop chat starts the npx found on PATH, in the platform's form of the entry.
  auto desktop = nlohmann::json::parse(ReadFile(
      Local("Packages/Claude_pzs8sxrjxfjjc/LocalCache/Roaming/Claude/claude_desktop_config.json")));
  agents::ServerCommand entry = agents::claudeDesktopEntry(pathx::LookPath("npx").value);
  EXPECT_EQ(desktop["mcpServers"]["quorvex"]["command"], entry.command);
  EXPECT_EQ(desktop["mcpServers"]["quorvex"]["args"], entry.args);
  EXPECT_EQ(status.texts.back(), "Finishing…");
  h_.SetWindow(nullptr);
}

// A server that dies at start is reported, and the apps are configured all the same.
TEST_F(EndToEnd, BrokenServerIsReportedWhileTheAppsAreStillConfigured) {
  env().Set("QX_FAKE_MCP", "crash");
  Workflow wf(ops_);
  wf.onStart(h_);
  wf.onInstall(ui::Selection{{"cursor", "vscode"}}, h_);
  EXPECT_EQ(Locked(&ui::Host::phase), ui::phaseDone);
  EXPECT_EQ(Jobs(), (std::vector<ui::JobState>(2, ui::jobDone)));
  EXPECT_EQ(Locked(&ui::Host::check),
            "The MCP server did not start: Error: Cannot find module 'quorvex-native'");
  EXPECT_FALSE(Locked(&ui::Host::checkOK));
  EXPECT_EQ(ReadFile(Join("env-HOME/.cursor/mcp.json")), serverFile("mcpServers", "npx", false));
  EXPECT_EQ(ReadFile(Join("env-APPDATA/Code/User/mcp.json")), serverFile("servers", "npx", true));
}

TEST_F(EndToEnd, NodeInstalledThroughWinget) {
  removeProgram("node");
  FakeTool winget = Answering(log());
  winget.answers[0].Install(pathx::Join({Join("env-ProgramFiles"), "nodejs"}), "node",
                            Answering("", "v20.11.1\n"));
  testutil::WriteFakeTool(bin(), "winget", winget);
  Workflow wf(ops_);
  wf.onStart(h_);
  wf.onInstall(ui::Selection{{"cursor"}}, h_);
  EXPECT_EQ(Locked(&ui::Host::phase), ui::phaseDone);
  EXPECT_EQ(Locked(&ui::Host::node), ui::nodeInstalled);
  EXPECT_EQ(ReadLines(log()), (Lines{"winget\tinstall\t-e\t--id\tOpenJS.NodeJS.LTS\t--accept-"
                                     "package-agreements\t--accept-source-agreements",
                                     kWarm, kServe}));
  EXPECT_EQ(ReadFile(Join("env-HOME/.cursor/mcp.json")), serverFile("mcpServers", "npx", false));
}

TEST_F(EndToEnd, FailingWingetStopsAtTheNodeFailure) {
  removeProgram("node");
  testutil::WriteFakeTool(bin(), "winget", Answering(log(), "No package found\n", 1));
  Workflow wf(ops_);
  wf.onStart(h_);
  wf.onInstall(ui::Selection{{"cursor"}}, h_);
  EXPECT_EQ(Locked(&ui::Host::phase), ui::phaseNode);
  EXPECT_EQ(Locked(&ui::Host::node), ui::nodeFailed);
  EXPECT_EQ(ReadLines(log()), (Lines{"winget\tinstall\t-e\t--id\tOpenJS.NodeJS.LTS\t--accept-"
                                     "package-agreements\t--accept-source-agreements"}));
  // The failure screen carries what winget said, behind the command it ran.
  EXPECT_EQ(Locked(&ui::Host::nodeErr),
            pathx::LookPath("winget").value +
                " install -e --id OpenJS.NodeJS.LTS --accept-package-agreements "
                "--accept-source-agreements: exit status 1\nNo package found");
  EXPECT_FALSE(testutil::Exists(Join("env-HOME/.cursor/mcp.json"))) << "nothing touched";
}

TEST_F(EndToEnd, NodeMissingWithoutWingetThenRetry) {
  removeProgram("node");
  Workflow wf(ops_);
  wf.onStart(h_);
  wf.onInstall(ui::Selection{{"cursor", "vscode"}}, h_);
  EXPECT_EQ(Locked(&ui::Host::phase), ui::phaseNode);
  EXPECT_EQ(Locked(&ui::Host::node), ui::nodeFailed);
  EXPECT_FALSE(testutil::Exists(Join("env-HOME/.cursor/mcp.json"))) << "nothing touched yet";

  wf.onNodeRetry(h_);  // still no node
  EXPECT_EQ(Locked(&ui::Host::node), ui::nodeFailed);

  // The user installed Node.js by hand.
  testutil::WriteFakeTool(bin(), "node", Answering(log(), "v20.0.0\n"));
  wf.onNodeRetry(h_);
  EXPECT_EQ(Locked(&ui::Host::phase), ui::phaseDone);
  std::vector<std::string> ids;
  {
    std::lock_guard lock(h_.mu);
    for (const ui::jobRow& j : h_.jobs) ids.push_back(j.ID);
  }
  EXPECT_EQ(ids, (Lines{"cursor", "vscode"}));
  EXPECT_EQ(Jobs(), (std::vector<ui::JobState>(2, ui::jobDone)));
  EXPECT_EQ(ReadFile(Join("env-HOME/.cursor/mcp.json")), serverFile("mcpServers", "npx", false));
  EXPECT_EQ(ReadFile(Join("env-APPDATA/Code/User/mcp.json")), serverFile("servers", "npx", true));
}

TEST_F(EndToEnd, ClaudeCLIFailsButDesktopIsConfigured) {
  FakeTool claude = Answering(log());
  claude.answers.insert(claude.answers.begin(),
                        FakeAnswer::When(2, "install").Out("registry unreachable\n").Code(1));
  CLI("claude", claude);
  opener().Handler("claude", "/opt/Claude/claude-desktop %u");
  StatusLog status(h_);
  h_.SetWindow(&status);
  Workflow wf(ops_);
  wf.onStart(h_);
  wf.onInstall(ui::Selection{{"claude"}}, h_);
  h_.SetWindow(nullptr);

  EXPECT_EQ(Locked(&ui::Host::phase), ui::phaseDone);
  EXPECT_EQ(Jobs(), std::vector<ui::JobState>{ui::jobDone});
  EXPECT_NE(std::find(status.texts.begin(), status.texts.end(),
                      "Claude Code CLI failed, but the Desktop chat is configured."),
            status.texts.end());
  EXPECT_TRUE(testutil::Exists(
      Local("Packages/Claude_pzs8sxrjxfjjc/LocalCache/Roaming/Claude/claude_desktop_config.json")));

  std::filesystem::remove(U8(log()));
  wf.onOpenApp("claude", h_);
  EXPECT_EQ(Locked(&ui::Host::hint), "Opened Claude. Start a new chat so MCP tools load.");
  Lines opened = WaitLines(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(
      opened[0].rfind(opener().Opened("claude://claude.ai/new?q=Quorvex+MCP+is+installed."), 0), 0u)
      << opened[0];
}

TEST_F(EndToEnd, PrefetchFailureIsOnlyAHint) {
  CLI("npx", Answering(log(), "", 1));
  Workflow wf(ops_);
  wf.onStart(h_);
  wf.onInstall(ui::Selection{{"cursor", "codex", "claude", "vscode"}}, h_);
  EXPECT_EQ(Locked(&ui::Host::phase), ui::phaseDone);
  EXPECT_EQ(Jobs(), (std::vector<ui::JobState>(4, ui::jobDone)));
  EXPECT_EQ(Locked(&ui::Host::hint),
            "Could not prefetch MCP package. First agent start may time out. npx prefetch "
            "@quorvex/mcp-server: exit status 1");
}

// Apps of the table that are found join the four, in catalogue order, ticked; the ones not
// found are not listed. Each gets its file, and the entry written there starts the server
// when it is started as a program, without a shell, as the app starts it.
TEST_F(EndToEnd, FoundFileAppsAreListedConfiguredAndTheirEntriesStart) {
  const std::map<std::string, std::string> files =
      InstallFileApps({"gemini", "zed", "lmstudio", "continue"});
  Workflow wf(ops_);
  wf.onStart(h_);
  std::vector<std::string> selected;
  {
    std::lock_guard lock(h_.mu);
    std::vector<std::string> ids;
    for (const auto& r : h_.rows) ids.push_back(r->opt.ID);
    EXPECT_EQ(ids, (Lines{"cursor", "codex", "claude", "vscode", "gemini", "zed", "lmstudio",
                          "continue"}));
    selected = h_.selectedIDs();
  }
  EXPECT_EQ(selected.size(), 8u);
  wf.onInstall(ui::Selection{selected}, h_);
  EXPECT_EQ(Locked(&ui::Host::phase), ui::phaseDone);
  EXPECT_EQ(Jobs(), (std::vector<ui::JobState>(8, ui::jobDone)));

  const std::map<std::string, std::vector<std::string>> servers{{"gemini", {"mcpServers"}},
                                                                {"zed", {"context_servers"}},
                                                                {"lmstudio", {"mcpServers"}},
                                                                {"continue", {"mcpServers"}}};
  for (const auto& [id, file] : files) {
    std::vector<std::string> at = servers.at(id);
    at.push_back("quorvex");
    auto [entry, err] = mcp::ReadMember(file, at);
    ASSERT_TRUE(err.ok() && entry) << id << ": " << err.text();
    // Zed and LM Studio start programs without a shell: on Windows their entry goes
    // through cmd with npx's whole path.
    if (pathx::kSep == '\\' && (id == "zed" || id == "lmstudio")) {
      EXPECT_EQ((*entry)["command"], "cmd") << id;
      EXPECT_EQ((*entry)["args"][1], pathx::LookPath("npx").value) << id;
    } else {
      EXPECT_EQ((*entry)["command"], "npx") << id;
    }
    // The app starts the program named; cmd is the system's, whatever the search path holds.
    std::string program = (*entry)["command"].get<std::string>();
    if (program == "cmd") program = env::Get("SystemRoot") + "\\System32\\cmd.exe";
    run::Cmd cmd = run::Command(program, (*entry)["args"].get<std::vector<std::string>>());
    Result<mcp::ServerAnswer> answer = mcp::CheckCommand(std::move(cmd));
    ASSERT_TRUE(answer.err.ok()) << id << ": " << answer.err.text();
    EXPECT_EQ(answer.value.tools.size(), 12u) << id;
  }
  EXPECT_NE(ReadFile(files.at("gemini")).find("// my settings"), std::string::npos);
}

}  // namespace
}  // namespace quorvex::workflow
