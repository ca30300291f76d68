/*
 * Looks for Claude by its traces: a command on the search path, a settings folder, an app package
 * or an installed program. claudeAppx() answers for the package alone, detectClaude() for any of
 * these traces, and claudeGUI() lists where the desktop program may be. The fixed places in that
 * list are given without a check that they exist.
 */
#include "internal/agents/paths.h"
#include "internal/base/env.h"
#include "internal/config/config.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {

bool claudeAppx() {
  std::string local = env::Get("LOCALAPPDATA");
  // With an empty LOCALAPPDATA the pattern would be relative and could match a folder in the
  // working directory, so the answer is no without a look.
  return !local.empty() && !glob(pathx::Join({local, "Packages", "Claude_*"})).empty();
}

bool detectClaude() {
  std::string local = env::Get("LOCALAPPDATA");
  return onPath("claude") || exists(config::Home({".claude"})) ||
         // Tried even without LOCALAPPDATA, when the pattern is relative.
         !glob(pathx::Join({local, "Packages", "Claude_*"})).empty() ||
         exists(pathx::Join({local, "Programs", "Claude", "Claude.exe"})) ||
         exists(pathx::Join({local, "Programs", "claude-desktop", "Claude.exe"})) ||
         exists(config::Home({".local", "bin", "claude.exe"}));
}

std::vector<std::string> claudeGUI() {
  std::string local = env::Get("LOCALAPPDATA");
  std::vector<std::string> out = {
      pathx::Join({local, "Programs", "claude-desktop", "Claude.exe"}),
      pathx::Join({local, "Programs", "Claude", "Claude.exe"}),
      pathx::Join({local, "Programs", "claude", "Claude.exe"}),
      pathx::Join({env::Get("ProgramFiles"), "Claude", "Claude.exe"}),
      "/Applications/Claude.app",
  };
  // The places below would turn relative without LOCALAPPDATA, so the list ends after the five
  // fixed entries.
  if (local.empty()) return out;
  // The per-user installer keeps one app-<version> folder per version; the file name's
  // letter case differs between versions.
  for (const char* exe : {"claude.exe", "Claude.exe"}) {
    // Lower-case matches of all versions come before capitalised ones: app-1.1/claude.exe stands
    // ahead of app-1.0/Claude.exe.
    for (std::string& m : glob(pathx::Join({local, "AnthropicClaude", "app-*", exe}))) {
      out.push_back(std::move(m));
    }
  }
  for (std::string& m : glob(pathx::Join({local, "AnthropicClaude", "claude.exe"}))) {
    out.push_back(std::move(m));
  }
  out.push_back(pathx::Join({local, "Microsoft", "WindowsApps", "Claude.exe"}));
  return out;
}

}  // namespace quorvex::agents
