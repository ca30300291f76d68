/*
 * Finds Codex by its command, its settings folder, its app package or a CLI that is not on the
 * search path. codexFallback() gives the path of such a CLI, and detectCodex() takes a non-empty
 * answer as presence.
 */
#include "internal/agents/paths.h"
#include "internal/base/env.h"
#include "internal/config/config.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {

bool codexAppInstalled() {
  std::string local = env::Get("LOCALAPPDATA");
  return !local.empty() && !glob(pathx::Join({local, "Packages", "OpenAI.Codex_*"})).empty();
}

std::string codexFallback() {
  // Without LOCALAPPDATA the bundled and the Programs places are skipped and only the npm one is
  // tried.
  if (std::string local = env::Get("LOCALAPPDATA"); !local.empty()) {
    // The ChatGPT app keeps one folder per Codex version; the newest is the one it runs.
    std::string bundled =
        newestMatch(pathx::Join({local, "OpenAI", "Codex", "bin", "*", "codex.exe"}));
    if (!bundled.empty()) return bundled;
    std::string programs = pathx::Join({local, "Programs", "OpenAI", "Codex", "bin", "codex.exe"});
    if (exists(programs)) return programs;
  }
  std::string npm = pathx::Join({config::RoamingDir(), "npm", "codex.cmd"});
  if (exists(npm)) return npm;
  return "";
}

// The settings folder or the app package is enough, so true does not promise that a CLI can be
// run.
bool detectCodex() {
  return onPath("codex") || exists(config::Home({".codex"})) || !codexFallback().empty() ||
         codexAppInstalled();
}

}  // namespace quorvex::agents
