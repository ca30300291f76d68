/*
 * Detects Cursor from its command, its settings entry or its program under LOCALAPPDATA, and lists
 * where the desktop program may be. The ProgramFiles and /Applications places are candidates for
 * opening only: detectCursor() does not look there.
 */
#include "internal/agents/paths.h"
#include "internal/base/env.h"
#include "internal/config/config.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {

bool detectCursor() {
  std::string local = env::Get("LOCALAPPDATA");
  return onPath("cursor") || exists(config::Home({".cursor"})) ||
         exists(pathx::Join({local, "Programs", "cursor", "Cursor.exe"})) ||
         exists(pathx::Join({local, "cursor", "Cursor.exe"}));
}

std::vector<std::string> cursorGUI() {
  std::string local = env::Get("LOCALAPPDATA");
  return {
      pathx::Join({local, "Programs", "cursor", "Cursor.exe"}),
      pathx::Join({local, "cursor", "Cursor.exe"}),
      pathx::Join({env::Get("ProgramFiles"), "cursor", "Cursor.exe"}),
      "/Applications/Cursor.app",
  };
}

}  // namespace quorvex::agents
