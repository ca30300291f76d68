// The machine both end-to-end tests run on: profile folders in a temp dir, no display, a
// desktop of its own, and fake node (22.3.0), npx, npm, git, claude, codex and xdg-open alone
// on PATH, each recording its calls in log() and succeeding. The four apps are there as
// detection sees them: Cursor's home folder, codex and claude on PATH (Claude also as a
// desktop app package), VS Code's program.
#pragma once

#include "internal/base/testutil.h"

namespace quorvex::workflow {

class E2EMachine : public testutil::FakeMachine {
 public:
  E2EMachine() {
    MakeProfileDirs();
    env().Unset("USERPROFILE");
    // No display: asking apps to quit must never reach the desktop the tests run on.
    env().Unset("DISPLAY");
    FakeDesktop();
    Tool("node", "echo v22.3.0\n");
    for (const char* t : {"npx", "npm", "git", "claude", "codex", "xdg-open"}) Tool(t, "exit 0\n");
    testutil::MakeDirs(home() + "/.cursor");
    testutil::MakeDirs(Local("Packages/Claude_pzs8sxrjxfjjc"));
    testutil::WriteFile(Local("Programs/Microsoft VS Code/Code.exe"), "", 0755);
  }
};

}  // namespace quorvex::workflow
