/*
 * Detects VS Code from its command or its installed program, and lists the desktop candidates.
 * With a variable unset, its path turns relative and is still tried. The /Applications bundle is a
 * candidate for opening only.
 */
#include "internal/agents/paths.h"
#include "internal/base/env.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {

bool detectVSCode() {
  return onPath("code") ||
         exists(pathx::Join(
             {env::Get("LOCALAPPDATA"), "Programs", "Microsoft VS Code", "Code.exe"})) ||
         exists(pathx::Join({env::Get("ProgramFiles"), "Microsoft VS Code", "Code.exe"}));
}

std::vector<std::string> vscodeGUI() {
  return {
      pathx::Join({env::Get("LOCALAPPDATA"), "Programs", "Microsoft VS Code", "Code.exe"}),
      pathx::Join({env::Get("ProgramFiles"), "Microsoft VS Code", "Code.exe"}),
      "/Applications/Visual Studio Code.app",
  };
}

}  // namespace quorvex::agents
