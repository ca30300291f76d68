#include "internal/claude/claude.h"
#include "internal/agents/actions.h"
#include "internal/agents/desktop_entry.h"
#include "internal/agents/paths.h"
#include "internal/agents/protocol.h"
#include "internal/base/env.h"
#include "internal/config/config.h"
#include "internal/mcp/mcp.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"

namespace quorvex::agents {
namespace {

constexpr const char* kClaudeApp = "shell:AppsFolder\\Claude_pzs8sxrjxfjjc!Claude";
constexpr const char* kConfigName = "claude_desktop_config.json";

// The classic install's file, in the user's roaming folder.
std::string roamingConfig() {
  return pathx::Join({config::RoamingDir(), "Claude", kConfigName});
}

}  // namespace

std::atomic<bool> claudeDesktopOnly{false};

bool classicClaudeDesktop() {
  std::string local = env::Get("LOCALAPPDATA");
  for (const std::string& p : {pathx::Join({local, "Programs", "claude-desktop", "Claude.exe"}),
                               pathx::Join({local, "Programs", "Claude", "Claude.exe"}),
                               pathx::Join({local, "Programs", "claude", "Claude.exe"}),
                               pathx::Join({env::Get("ProgramFiles"), "Claude", "Claude.exe"})}) {
    if (exists(p)) return true;
  }
  if (local.empty()) return false;
  return !glob(pathx::Join({local, "AnthropicClaude", "app-*", "claude.exe"})).empty() ||
         !glob(pathx::Join({local, "AnthropicClaude", "app-*", "Claude.exe"})).empty();
}

std::vector<std::string> claudeDesktopConfigs() {
  std::vector<std::string> paths;
  if (std::string local = env::Get("LOCALAPPDATA"); !local.empty()) {
    for (const std::string& pkg : glob(pathx::Join({local, "Packages", "Claude_*"}))) {
      paths.push_back(pathx::Join({pkg, "LocalCache", "Roaming", "Claude", kConfigName}));
    }
  }
  if (classicClaudeDesktop()) {
    paths.push_back(roamingConfig());
  }
  return paths;
}

bool configureClaudeDesktop(const Progress& progress) {
  std::vector<std::string> paths = claudeDesktopConfigs();
  if (paths.empty()) return false;
  Result<std::string> npx = pathx::LookPath("npx");
  if (npx.err) {
    progress("Claude Desktop chat skipped: npx is not on PATH");
    return false;
  }
  progress("Configuring Claude Desktop chat…");
  ServerCommand entry = claudeDesktopEntry(npx.value);
  if (!entry.warning.empty()) progress("Claude Desktop chat: " + entry.warning);
  // A package's own file, once it exists, hides the roaming one from the packaged app, which
  // reads the roaming file through until then: a new one starts from the user's servers.
  const std::string roaming = roamingConfig();
  bool wrote = false;
  for (const std::string& path : paths) {
    const std::string seed = path == roaming ? std::string() : roaming;
    if (Error err = mcp::UpsertClaudeDesktop(path, entry.command, entry.args, seed)) {
      progress("Claude Desktop chat: " + err.text());
      continue;
    }
    wrote = true;
  }
  return wrote;
}

Error installClaude(const Progress& progress) {
  pathx::Refresh();
  claudeDesktopOnly = false;
  bool desktop = configureClaudeDesktop(progress);
  Error err = claude::Install(progress);
  if (err.ok()) return Error();
  if (!desktop) return err;
  claudeDesktopOnly = true;
  progress("Claude Code CLI failed, but the Desktop chat is configured.");
  return Error();
}

Error openClaude() {
  if (useProtocol("claude")) {
    for (const std::string& link : claudeLinks(claudeDesktopOnly.load())) {
      if (run::OpenPath(link).ok()) return Error();
    }
  }
  if (claudeAppx() && run::OpenPath(kClaudeApp).ok()) return Error();
  return openFirstGUI(claudeGUI(), "Claude");
}

}  // namespace quorvex::agents
