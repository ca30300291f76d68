// The apps configured through a file, one row each: where they are found, which files they
// get, and what those files hold after an install into an empty home and into a file of the
// app's own making.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "internal/agents/agents.h"
#include "internal/agents/apps.h"
#include "internal/agents/detect_fixture.h"
#include "internal/base/testutil.h"
#include "internal/mcp/edit.h"
#include "internal/mcp/mcp.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {
namespace {

using json = nlohmann::json;

struct Case {
  std::string id;
  // Made under the machine's root so that the app is found ("/" at the end: a folder);
  // the Windows form where it differs.
  std::string detect, detectWin;
  // The files the install writes, relative to the root (Windows form where it differs).
  std::vector<std::string> files, filesWin;
  // A file of the app's own making, and a key path in it that must keep its value.
  std::string existing;
  std::vector<std::string> keep;
  // The entry: "@CMD@" and "@ARGS@" stand for the start command and its arguments, "@ALL@"
  // for both in one array.
  std::string entry;
  bool cmdC = false;  // started through cmd /c on Windows
};

const std::string kPlain = R"({"command": "@CMD@", "args": "@ARGS@"})";
const std::string kEnabled = R"({"command": "@CMD@", "args": "@ARGS@", "disabled": false})";

std::vector<Case> cases() {
  return {
      {"windsurf",
       "home/.codeium/windsurf/",
       "",
       {"home/.codeium/windsurf/mcp_config.json"},
       {},
       R"({
  "mcpServers": {
    "github": {
      "command": "npx",
      "args": ["-y", "@modelcontextprotocol/server-github"],
      "env": {"GITHUB_PERSONAL_ACCESS_TOKEN": "ghp_x"}
    }
  }
})",
       {"mcpServers", "github"},
       kPlain,
       true},
      {"gemini",
       "home/.gemini/settings.json",
       "",
       {"home/.gemini/settings.json"},
       {},
       R"({
  // Written by hand.
  "ui": {"theme": "GitHub"},
  "security": {"auth": {"selectedType": "oauth-personal"}},
  "mcpServers": {
    "fs": {"command": "npx", "args": ["-y", "@modelcontextprotocol/server-filesystem", "."]}
  }
})",
       {"security", "auth"},
       kPlain},
      {"copilot",
       "home/.copilot/config.json",
       "",
       {"home/.copilot/mcp-config.json"},
       {},
       R"({
  "mcpServers": {
    "playwright": {"type": "local", "command": "npx", "args": ["@playwright/mcp@latest"],
                   "env": {}, "tools": ["*"]}
  }
})",
       {"mcpServers", "playwright"},
       R"({"type": "local", "command": "@CMD@", "args": "@ARGS@", "tools": ["*"]})"},
      // Found through the extension in VS Code: the file of its own folder and the one the
      // extension kept before.
      {"cline",
       "home/.vscode/extensions/saoudrizwan.claude-dev-3.20.0/",
       "",
       {"home/.cline/data/settings/cline_mcp_settings.json",
        "roaming/Code/User/globalStorage/saoudrizwan.claude-dev/settings/"
        "cline_mcp_settings.json"},
       {},
       R"({
  "mcpServers": {
    "fetch": {"command": "uvx", "args": ["mcp-server-fetch"], "disabled": false,
              "autoApprove": ["fetch"]}
  }
})",
       {"mcpServers", "fetch"},
       kEnabled},
      {"roo",
       "roaming/Cursor/User/globalStorage/rooveterinaryinc.roo-cline/",
       "",
       {"roaming/Cursor/User/globalStorage/rooveterinaryinc.roo-cline/settings/mcp_settings.json"},
       {},
       R"({"mcpServers": {"time": {"command": "uvx", "args": ["mcp-server-time"],
  "alwaysAllow": [], "disabled": true}}})",
       {"mcpServers", "time"},
       kEnabled},
      {"zed",
       "home/.config/zed/",
       "roaming/Zed/",
       {"home/.config/zed/settings.json"},
       {"roaming/Zed/settings.json"},
       R"(// Zed settings
//
// For information on how to configure Zed, see the Zed
// documentation: https://zed.dev/docs/configuring-zed
{
  "ui_font_size": 16,
  "buffer_font_size": 15,
  "theme": {
    "mode": "system",
    "light": "One Light",
    "dark": "One Dark",
  },
  "context_servers": {
    "postgres": {"command": "postgres-mcp", "args": [], "env": {}},
  },
}
)",
       {"theme"},
       R"({"command": "@CMD@", "args": "@ARGS@", "env": {}})",
       true},
      {"opencode",
       "home/.config/opencode/",
       "",
       {"home/.config/opencode/opencode.json"},
       {},
       R"({
  "$schema": "https://opencode.ai/config.json",
  // The model of every session.
  "model": "anthropic/claude-sonnet-4-5",
  "mcp": {
    "context7": {"type": "remote", "url": "https://mcp.context7.com/mcp"},
  },
})",
       {"model"},
       R"({"type": "local", "command": "@ALL@", "enabled": true, "timeout": 60000})"},
      {"kiro",
       "home/.kiro/",
       "",
       {"home/.kiro/settings/mcp.json"},
       {},
       R"({"mcpServers": {"aws-docs": {"command": "uvx",
  "args": ["awslabs.aws-documentation-mcp-server@latest"], "env": {"FASTMCP_LOG_LEVEL": "ERROR"},
  "disabled": false, "autoApprove": []}}})",
       {"mcpServers", "aws-docs"},
       kEnabled,
       true},
      {"lmstudio",
       "home/.lmstudio/",
       "",
       {"home/.lmstudio/mcp.json"},
       {},
       R"({
  "mcpServers": {
    "hf-mcp-server": {"url": "https://huggingface.co/mcp", "headers": {}}
  }
})",
       {"mcpServers", "hf-mcp-server"},
       kPlain,
       true},
      // A file of our own: an earlier run's entry is replaced.
      {"continue",
       "home/.continue/",
       "",
       {"home/.continue/mcpServers/quorvex.json"},
       {},
       R"({"mcpServers": {"quorvex": {"command": "node", "args": ["old.js"]}}})",
       {},
       kPlain},
      {"qwen",
       "home/.qwen/",
       "",
       {"home/.qwen/settings.json"},
       {},
       R"({
  "$version": 2,
  // Keep this model.
  "model": {"name": "qwen3-coder-plus"},
  "mcpServers": {}
})",
       {"model"},
       kPlain},
  };
}

// The expected entry of a row on this platform.
json expectedEntry(const Case& c) {
  std::string command = "npx";
  std::vector<std::string> args = mcp::ServerArgs();
  if (onWindows() && c.cmdC) {
    Result<std::string> npx = pathx::LookPath("npx");
    EXPECT_TRUE(npx.err.ok());
    command = "cmd";
    args = {"/c", npx.value};
    for (const std::string& a : mcp::ServerArgs()) args.push_back(a);
  }
  std::vector<std::string> all{command};
  all.insert(all.end(), args.begin(), args.end());
  json e = json::parse(c.entry);
  for (auto& [k, v] : e.items()) {
    if (v == "@CMD@") v = command;
    if (v == "@ARGS@") v = args;
    if (v == "@ALL@") v = all;
  }
  return e;
}

// The variables that move an app's files: the tests' machines start without them.
const char* const kMovers[] = {
    "GEMINI_CLI_HOME",         "COPILOT_HOME",        "CLINE_DIR", "CLINE_DATA_DIR",
    "CLINE_MCP_SETTINGS_PATH", "CONTINUE_GLOBAL_DIR", "QWEN_HOME"};

void unsetMovers(Machine& m) {
  for (const char* v : kMovers) m.env().Unset(v);
}

json member(const std::string& file, std::vector<std::string> path) {
  auto [got, err] = mcp::ReadMember(file, path);
  EXPECT_TRUE(err.ok()) << file << ": " << err.text();
  return got ? *got : json();
}

TEST(FileApps, EachAppFoundWrittenAndMerged) {
  const std::vector<Case> all = cases();
  ASSERT_EQ(all.size(), fileApps().size());
  for (size_t i = 0; i < all.size(); ++i) {
    const Case& c = all[i];
    SCOPED_TRACE(c.id);
    EXPECT_EQ(fileApps()[i].id, c.id) << "catalogue order";
    for (bool existing : {false, true}) {
      SCOPED_TRACE(existing ? "into the app's own file" : "into an empty home");
      Machine m;
      unsetMovers(m);
      if (onWindows()) m.Program("npx");
      std::optional<Spec> s = ByID(c.id);
      ASSERT_TRUE(s && s->File);
      EXPECT_FALSE(s->Detect());
      EXPECT_EQ(s->Where(), "");
      EXPECT_FALSE(s->ListedWhenMissing);
      EXPECT_FALSE(s->Blurb.empty());

      const std::string detect = onWindows() && !c.detectWin.empty() ? c.detectWin : c.detect;
      if (detect.ends_with("/")) {
        m.Make(detect);
      } else {
        testutil::WriteFile(m.root(detect), "{}");  // a file of the app's: empty settings
      }
      EXPECT_TRUE(s->Detect());
      EXPECT_EQ(s->Where(), pathx::Join({m.root(detect)}));

      std::vector<std::string> want;
      for (const std::string& f : onWindows() && !c.filesWin.empty() ? c.filesWin : c.files) {
        want.push_back(pathx::Join({m.root(f)}));
      }
      ASSERT_EQ(s->File->Files(), want);
      if (existing) testutil::WriteFile(want[0], c.existing);
      const json before = existing && !c.keep.empty() ? member(want[0], c.keep) : json();

      std::vector<std::string> lines;
      ASSERT_TRUE(s->Install([&](const std::string& l) { lines.push_back(l); }).ok());
      EXPECT_FALSE(lines.empty());
      const json entry = expectedEntry(c);
      EXPECT_EQ(s->File->Entry().value, entry);
      std::vector<std::string> at = s->File->Servers;
      at.push_back(s->File->Key);
      std::vector<std::string> bytes;
      for (const std::string& f : want) {
        EXPECT_EQ(member(f, at), entry) << f;
        bytes.push_back(testutil::ReadFile(f));
      }
      if (!c.keep.empty() && existing) {
        EXPECT_EQ(member(want[0], c.keep), before);
      }
      // The app's comments stay where it allows them.
      for (size_t at = c.existing.find("//"); existing && at != std::string::npos;
           at = c.existing.find("//", at + 2)) {
        if (at > 0 && c.existing[at - 1] == ':') continue;  // inside an address
        const std::string comment = c.existing.substr(at, c.existing.find('\n', at) - at);
        EXPECT_NE(bytes[0].find(comment), std::string::npos) << comment;
      }
      // A second run changes nothing.
      ASSERT_TRUE(s->Install([](const std::string&) {}).ok());
      for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(testutil::ReadFile(want[k]), bytes[k]);
    }
  }
}

// Status before and after an install, a stale entry, and removal: every byte of the app's
// own file comes back where the install added to a servers object that was there; a file of
// our own goes; a second removal changes nothing.
TEST(FileApps, EachAppsStateAndRemoval) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.id);
    Machine m;
    if (onWindows()) m.Program("npx");
    std::optional<Spec> s = ByID(c.id);
    ASSERT_TRUE(s && s->Status && s->Remove);
    const std::string detect = onWindows() && !c.detectWin.empty() ? c.detectWin : c.detect;
    if (detect.ends_with("/")) {
      m.Make(detect);
    } else {
      testutil::WriteFile(m.root(detect), "{}");
    }
    const std::vector<std::string> files = s->File->Files();
    ASSERT_FALSE(files.empty());
    testutil::WriteFile(files[0], c.existing);
    const bool hadServers = member(files[0], s->File->Servers).is_object();
    const bool ours = s->File->OwnFile;
    EXPECT_EQ(s->Status().link, ours ? Link::kRepair : Link::kNotConnected)
        << "our own file holds an earlier run's entry";
    EXPECT_EQ(s->Status().read, files);
    ASSERT_TRUE(s->Install([](const std::string&) {}).ok());
    EXPECT_EQ(s->Status().link, Link::kConnected) << s->Status().err.text();

    // A changed start form is ours but stale.
    std::vector<std::string> at = s->File->Servers;
    at.push_back(s->File->Key);
    const std::string installed = testutil::ReadFile(files[0]);
    ASSERT_TRUE(mcp::SetInFile(files[0], at, json{{"command", "quorvex-mcp"}}).err.ok());
    EXPECT_EQ(s->Status().link, Link::kRepair);
    testutil::WriteFile(files[0], installed);

    ASSERT_TRUE(s->Remove([](const std::string&) {}).ok());
    EXPECT_EQ(s->Status().link, Link::kNotConnected);
    if (ours) {
      EXPECT_FALSE(testutil::Exists(files[0]));
    } else if (hadServers) {
      EXPECT_EQ(testutil::ReadFile(files[0]), c.existing);
    }
    for (const std::string& f : files) {
      if (testutil::Exists(f)) {
        EXPECT_TRUE(member(f, at).is_null()) << f;
      }
    }
    std::vector<std::string> bytes;
    for (const std::string& f : files)
      bytes.push_back(testutil::Exists(f) ? testutil::ReadFile(f) : "");
    ASSERT_TRUE(s->Remove([](const std::string&) {}).ok());
    for (size_t k = 0; k < files.size(); ++k) {
      EXPECT_EQ(testutil::Exists(files[k]) ? testutil::ReadFile(files[k]) : "", bytes[k]);
    }
  }
}

TEST(FileApps, TheAppsOwnVariablesMoveTheirFiles) {
  struct Move {
    const char *var, *id, *value, *file;
  };
  const Move moves[] = {
      {"GEMINI_CLI_HOME", "gemini", "alt", "alt/.gemini/settings.json"},
      {"COPILOT_HOME", "copilot", "alt", "alt/mcp-config.json"},
      {"CLINE_DIR", "cline", "alt", "alt/data/settings/cline_mcp_settings.json"},
      {"CLINE_DATA_DIR", "cline", "alt", "alt/settings/cline_mcp_settings.json"},
      {"CLINE_MCP_SETTINGS_PATH", "cline", "alt/mine.json", "alt/mine.json"},
      {"CONTINUE_GLOBAL_DIR", "continue", "alt", "alt/mcpServers/quorvex.json"},
      {"QWEN_HOME", "qwen", "alt", "alt/settings.json"},
      {"XDG_CONFIG_HOME", "opencode", "alt", "alt/opencode/opencode.json"},
  };
  for (const Move& mv : moves) {
    Machine m;
    unsetMovers(m);
    m.env().Set(mv.var, m.root(mv.value));
    EXPECT_EQ(ByID(mv.id)->File->Files()[0], pathx::Join({m.root(mv.file)})) << mv.var;
  }
  // OpenCode's JSONC file, once there, is the one written.
  Machine m;
  m.Make("home/.config/opencode/opencode.jsonc");
  EXPECT_EQ(
      ByID("opencode")->File->Files(),
      (std::vector<std::string>{pathx::Join({m.root("home/.config/opencode/opencode.jsonc")})}));
}

}  // namespace
}  // namespace quorvex::agents
