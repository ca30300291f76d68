#include "internal/agents/actions.h"
#include "internal/agents/agents.h"
#include "internal/agents/paths.h"
#include "internal/agents/settings.h"
#include "internal/agents/state.h"

namespace quorvex::agents {

namespace {

Spec cursorSpec() {
  return {"cursor",     "Cursor",      std::string(settings::kCursorDownload),
          "cursor.exe", "Cursor",      "cursor",
          detectCursor, installCursor, openCursor,
          cursorStatus, removeCursor};
}

Spec codexSpec() {
  Spec s{"codex",     "ChatGPT",    std::string(settings::kChatGPTDownload),
         "",          "",           "",
         detectCodex, installCodex, nullptr,
         codexStatus, removeCodex};
  // Codex opens only through its desktop app package, so without it there is no Open.
  if (codexAppInstalled()) s.Open = openCodex;
  return s;
}

Spec claudeSpec() {
  return {"claude",     "Claude",      std::string(settings::kClaudeCodeProduct),
          "claude.exe", "Claude",      "",
          detectClaude, installClaude, openClaude,
          claudeStatus, removeClaude};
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
          openVSCode,
          vscodeStatus,
          removeVSCode};
}

}  // namespace

std::vector<Spec> All() {
  return {cursorSpec(), codexSpec(), claudeSpec(), vscodeSpec()};
}

}  // namespace quorvex::agents
