#include "internal/agents/actions.h"
#include "internal/agents/agents.h"
#include "internal/agents/apps.h"
#include "internal/agents/paths.h"
#include "internal/agents/settings.h"
#include "internal/agents/state.h"

namespace quorvex::agents {

namespace {

Spec cursorSpec() {
  return {"cursor",     "Cursor",      std::string(settings::kCursorDownload),
          "cursor.exe", "Cursor",      "cursor",
          detectCursor, installCursor, openCursor};
}

Spec codexSpec() {
  Spec s{"codex",      "ChatGPT", std::string(settings::kChatGPTDownload), "", "", "", detectCodex,
         installCodex, nullptr};
  // Codex opens only through its desktop app package, so without it there is no Open.
  if (codexAppInstalled()) s.Open = openCodex;
  return s;
}

Spec claudeSpec() {
  return {"claude",     "Claude",      std::string(settings::kClaudeCodeProduct),
          "claude.exe", "Claude",      "",
          detectClaude, installClaude, openClaude};
}

Spec vscodeSpec() {
  return {"vscode",
          "VS Code",
          std::string(settings::kVSCodeDownload),
          "code.exe",
          "Visual Studio Code",
          "code",
          detectVSCode,
          installVSCode,
          openVSCode};
}

// What the wizard reads of each of the first four and takes out again.
Spec withState(Spec s, AppState (*status)(), Error (*remove)(const Progress&)) {
  s.Status = status;
  s.Remove = remove;
  return s;
}

}  // namespace

std::vector<Spec> All() {
  std::vector<Spec> all{withState(cursorSpec(), cursorStatus, removeCursor),
                        withState(codexSpec(), codexStatus, removeCodex),
                        withState(claudeSpec(), claudeStatus, removeClaude),
                        withState(vscodeSpec(), vscodeStatus, removeVSCode)};
  for (const FileApp& app : fileApps()) all.push_back(fileAppSpec(app));
  return all;
}

std::vector<std::string> IDs() {
  std::vector<std::string> ids{"cursor", "codex", "claude", "vscode"};
  for (const FileApp& app : fileApps()) ids.push_back(app.id);
  return ids;
}

}  // namespace quorvex::agents
