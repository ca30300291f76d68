// The machine the end-to-end tests run on: profile folders in a temp dir, no display, a
// desktop of its own (agents::FakeOpener), and fake node (22.3.0), npx, npm, git, claude and
// codex alone on PATH, each recording its calls in log() and succeeding; npm, npx, claude and
// codex are .cmd scripts on Windows, as there. The four apps are there as detection sees
// them: Cursor's home folder, codex and claude on PATH (Claude also as a desktop app
// package), VS Code's program. npx started as the apps start the server runs the stand-in
// MCP server, in the mode QX_FAKE_MCP names ("good" here); that npx is a shell script, so
// these tests stay POSIX-only until the fake tools can hand over to another program.
#pragma once

#include <memory>
#include <string>

#include "internal/agents/desktop_fixture.h"
#include "internal/base/fake_tool.h"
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
    // Both home variables name one folder, whichever the platform reads.
    env().Set("USERPROFILE", home());
    // No display: asking apps to quit must never reach the desktop the tests run on.
    env().Unset("DISPLAY");
    opener_ = std::make_unique<agents::FakeOpener>(*this);
    testutil::WriteFakeTool(bin(), "node", testutil::Answering(log(), "v22.3.0\n"));
    testutil::WriteFakeTool(bin(), "git", testutil::Answering(log()));
    for (const char* t : {"npm", "claude", "codex"}) CLI(t, testutil::Answering(log()));
    env().Set("QX_FAKE_MCP", "good");
    Tool("npx", ServeMcp() + "exit 0\n");
    testutil::MakeDirs(home() + "/.cursor");
    testutil::MakeDirs(Local("Packages/Claude_pzs8sxrjxfjjc"));
    testutil::WriteFile(Local("Programs/Microsoft VS Code/Code.exe"), "", 0755);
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
