// The machine both end-to-end tests run on: profile folders in a temp dir, no display, a
// desktop of its own, and fake node (22.3.0), npx, npm, git, claude, codex and xdg-open alone
// on PATH, each recording its calls in log() and succeeding. npx started as the apps start
// the server runs the stand-in MCP server, in the mode QX_FAKE_MCP names ("good" here). The four
// apps are there as detection sees them: Cursor's home folder, codex and claude on PATH (Claude
// also as a desktop app package), VS Code's program.
#pragma once

#include <string>

#include "internal/base/testutil.h"

namespace quorvex::workflow {

class E2EMachine : public testutil::FakeMachine {
 public:
  // Shell lines for a fake npx: started with "-y @quorvex/mcp-server", it becomes the
  // stand-in server.
  static std::string ServeMcp() {
    return "if [ \"$1\" = -y ] && [ \"$2\" = @quorvex/mcp-server ]; then exec " +
           testutil::ShellQuote(QX_FAKE_MCP_SERVER) + "; fi\n";
  }

  E2EMachine() {
    MakeProfileDirs();
    env().Unset("USERPROFILE");
    // No display: asking apps to quit must never reach the desktop the tests run on.
    env().Unset("DISPLAY");
    FakeDesktop();
    Tool("node", "echo v22.3.0\n");
    env().Set("QX_FAKE_MCP", "good");
    Tool("npx", ServeMcp() + "exit 0\n");
    for (const char* t : {"npm", "git", "claude", "codex", "xdg-open"}) Tool(t, "exit 0\n");
    testutil::MakeDirs(home() + "/.cursor");
    testutil::MakeDirs(Local("Packages/Claude_pzs8sxrjxfjjc"));
    testutil::WriteFile(Local("Programs/Microsoft VS Code/Code.exe"), "", 0755);
  }
};

}  // namespace quorvex::workflow
