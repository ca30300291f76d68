// The machine the end-to-end tests run on: profile folders in a temp dir, no display, a
// desktop of its own (agents::FakeOpener), and fake node (22.3.0), npx, npm, git, claude and
// codex alone on PATH, each recording its calls in log() and succeeding; npm, npx, claude and
// codex are .cmd scripts on Windows, as there. The four apps are there as detection sees
// them: Cursor's home folder, codex and claude on PATH (Claude also as a desktop app
// package), VS Code's program. npx started as the apps start the server hands over to the
// stand-in MCP server, in the mode QX_FAKE_MCP names ("good" here). The apps configured
// through a file are added on request (InstallFileApps).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/agents/desktop_fixture.h"
#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"
#include "internal/pathx/pathx.h"

namespace quorvex::workflow {

class E2EMachine : public testutil::FakeMachine {
 public:
  // The answer of a fake npx started with "-y @quorvex/mcp-server": it becomes the stand-in
  // server.
  static testutil::FakeAnswer ServeMcp() {
    return testutil::FakeAnswer::When(1, "-y")
        .Arg(2, "@quorvex/mcp-server")
        .Run(QX_FAKE_MCP_SERVER);
  }

  E2EMachine() {
    MakeProfileDirs();
    // Both home variables name one folder, whichever the platform reads.
    env().Set("USERPROFILE", home());
    // No display: asking apps to quit must never reach the desktop the tests run on.
    env().Unset("DISPLAY");
    opener_ = std::make_unique<agents::FakeOpener>(*this);
    testutil::WriteFakeTool(bin(), "node", testutil::Answering(log(), "v22.3.0\n"));
    testutil::WriteFakeTool(bin(), "git", testutil::Answering(log()));
    for (const char* t : {"npm", "claude", "codex"}) CLI(t, testutil::Answering(log()));
    env().Set("QX_FAKE_MCP", "good");
    testutil::FakeTool npx = testutil::Answering(log());
    npx.answers.insert(npx.answers.begin(), ServeMcp());
    CLI("npx", npx);
    testutil::MakeDirs(home() + "/.cursor");
    testutil::MakeDirs(Local("Packages/Claude_pzs8sxrjxfjjc"));
    testutil::WriteFile(Local("Programs/Microsoft VS Code/Code.exe"), "", 0755);
  }

  // The apps configured through a file, each installed as detection sees it: a folder (or a
  // file) of its own in the profile, Roo Code in VS Code. Gives each app's ID with the file
  // the wizard writes for it, in the platform's form. XDG_CONFIG_HOME is set to the home's
  // ".config", where Zed (on Linux) and OpenCode keep theirs.
  std::map<std::string, std::string> InstallFileApps(const std::vector<std::string>& ids) {
    const bool windows = pathx::kSep == '\\';
    env().Set("XDG_CONFIG_HOME", home() + "/.config");
    for (const char* v : {"GEMINI_CLI_HOME", "COPILOT_HOME", "CLINE_DIR", "CLINE_DATA_DIR",
                          "CLINE_MCP_SETTINGS_PATH", "CONTINUE_GLOBAL_DIR", "QWEN_HOME"}) {
      env().Unset(v);
    }
    const std::string zed = windows ? Join("env-APPDATA/Zed") : home() + "/.config/zed";
    const std::string roo = Join("env-APPDATA/Code/User/globalStorage/rooveterinaryinc.roo-cline");
    struct App {
      std::string id, found, file;
    };
    const App apps[] = {
        {"windsurf", home() + "/.codeium/windsurf/", home() + "/.codeium/windsurf/mcp_config.json"},
        {"gemini", home() + "/.gemini/settings.json", home() + "/.gemini/settings.json"},
        {"copilot", home() + "/.copilot/config.json", home() + "/.copilot/mcp-config.json"},
        {"cline", home() + "/.cline/", home() + "/.cline/data/settings/cline_mcp_settings.json"},
        {"roo", roo + "/", roo + "/settings/mcp_settings.json"},
        {"zed", zed + "/", zed + "/settings.json"},
        {"opencode", home() + "/.config/opencode/", home() + "/.config/opencode/opencode.json"},
        {"kiro", home() + "/.kiro/", home() + "/.kiro/settings/mcp.json"},
        {"lmstudio", home() + "/.lmstudio/", home() + "/.lmstudio/mcp.json"},
        {"continue", home() + "/.continue/", home() + "/.continue/mcpServers/quorvex.json"},
        {"qwen", home() + "/.qwen/", home() + "/.qwen/settings.json"},
    };
    std::map<std::string, std::string> files;
    for (const App& a : apps) {
      bool wanted = false;
      for (const std::string& id : ids) wanted = wanted || id == a.id;
      if (!wanted) continue;
      if (a.found.ends_with("/")) {
        testutil::MakeDirs(a.found);
      } else {
        // A file of the app's own, with a comment where the app allows one.
        testutil::WriteFile(a.found, a.id == "gemini" ? "// my settings\n{}\n" : "{}\n");
      }
      files[a.id] = pathx::Join({a.file});
    }
    return files;
  }

  // A command-line tool of the Node.js world: a .cmd script on Windows.
  std::string CLI(const std::string& name, testutil::FakeTool tool) const {
    tool.cmd = true;
    return testutil::WriteFakeTool(bin(), name, tool);
  }
  agents::FakeOpener& opener() { return *opener_; }

 private:
  std::unique_ptr<agents::FakeOpener> opener_;
};

}  // namespace quorvex::workflow
