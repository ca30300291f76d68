// What each application holds of Quorvex (the catalogue's Status), and taking it out again
// (its Remove).
//
// Status reads only: the configuration files and the Claude Code and Codex tools' list
// commands (plugins.h). A file app is connected when installing again would not change its
// file; Claude is the sum of its desktop files and the Claude Code plug-in. Remove takes out
// our entry from each file (mcp/entry.h, with the backup of every file it changes) and the
// plug-in through the tools; every part is tried, and the first failure is the error.
#pragma once

#include "internal/agents/actions.h"
#include "internal/agents/agents.h"

namespace quorvex::agents {

AppState cursorStatus();
AppState vscodeStatus();
AppState claudeStatus();
AppState codexStatus();

Error removeCursor(const Progress& progress);
Error removeVSCode(const Progress& progress);
Error removeClaude(const Progress& progress);
Error removeCodex(const Progress& progress);

struct FileApp;
// A table app (apps.h): each of its files' member against the entry the install would write
// now; removal takes the member out of each file, or deletes a file of our own.
AppState fileAppStatus(const FileApp& app);
Error removeFileApp(const FileApp& app, const Progress& progress);

}  // namespace quorvex::agents
