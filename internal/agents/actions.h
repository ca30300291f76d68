// What the catalogue entries do: register the MCP server with each application (Install)
// and open it with the first-run prompt (Open).
//
// Install operations report each step through `progress` (never empty) before it runs and
// run on the workflow's thread, one after the other. Open operations run on a thread of their
// own; the only datum they share with the installs is claudeDesktopOnly.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::agents {

using Progress = std::function<void(const std::string&)>;

// Set when the last Claude install configured the desktop chat but the Claude Code CLI
// failed; openClaude then leaves out the Claude Code link.
extern std::atomic<bool> claudeDesktopOnly;

Error installCursor(const Progress& progress);
Error installVSCode(const Progress& progress);
// The Claude desktop chat files, then the Claude Code CLI and plug-in. A CLI failure is
// fatal only when no desktop file was written.
Error installClaude(const Progress& progress);
// The codex CLI (on PATH or bundled with the ChatGPT app) adds the marketplace and the
// plug-in; "already" answers count as success.
Error installCodex(const Progress& progress);

// Deep links first (when their scheme is worth trying), then the desktop program; the
// notFound error when there is nothing to start.
Error openCursor();
Error openVSCode();
Error openClaude();
Error openCodex();

// Writes the server entry into every Claude Desktop file; true when at least one was written.
// Failures are reported through progress only.
bool configureClaudeDesktop(const Progress& progress);
// The app packages' own files first, then the classic install's (files need not exist).
std::vector<std::string> claudeDesktopConfigs();
// Whether a Claude desktop program installed outside the app store exists.
bool classicClaudeDesktop();

}  // namespace quorvex::agents
