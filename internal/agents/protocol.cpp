/*
 * Builds each application's deep links around one shared first-run prompt and decides whether a
 * link or a desktop program gets opened. The prompt passes through queryEscape before it is placed
 * in a link, so its blanks and punctuation stay inside the query value. Callers ask useProtocol
 * before trying a link and use openFirstGUI when links are unsuitable or fail.
 */
#include "internal/agents/protocol.h"

#include "internal/agents/agents.h"
#include "internal/agents/paths.h"
#include "internal/agents/settings.h"
#include "internal/run/run.h"

namespace quorvex::agents {

std::string firstRunPrompt() {
  return "Quorvex MCP is installed. First open " + std::string(settings::kAgentKitRepo) +
         " and read skills/quorvex-mcp/SKILL.md plus the Tools section in README.md (or "
         "llms.txt) so you learn the intended tool workflow. Then explain to me in this chat "
         "what I can do: wallets, balances, deposit QR codes, transfers, and swaps.";
}

std::string queryEscape(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three output characters per byte is the worst case, so the string does not grow again in the
  // loop.
  out.reserve(s.size() * 3);
  // Bytes must be unsigned: with a signed char, a byte of 0x80 or more would give a negative index
  // into kHex.
  for (unsigned char c : s) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '_' || c == '.' || c == '~';
    if (keep) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      // The high half comes first: 0xC3 gives 12 and 3, written "%C3".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// Later entries are less specific; the last one carries no prompt and merely addresses the
// application.
std::vector<std::string> claudeLinks(bool desktopOnly) {
  const std::string e = queryEscape(firstRunPrompt());
  std::string web = "claude://" + std::string(settings::kClaudeWebDomain) + "/new?q=" + e;
  if (desktopOnly) return {web, "claude://"};
  return {"claude://code/new?q=" + e, web, "claude://"};
}

std::vector<std::string> codexOpenURIs() {
  return {"codex://new?prompt=" + queryEscape(firstRunPrompt()), "codex://threads/new"};
}

std::string cursorLink() {
  return "cursor://anysphere.cursor-deeplink/prompt?text=" + queryEscape(firstRunPrompt());
}

std::string vscodeLink() {
  return "vscode://GitHub.Copilot-Chat/chat?prompt=" + queryEscape(firstRunPrompt());
}

bool useProtocol(std::string_view scheme) {
  run::Handler handler = run::ProtocolCommand(scheme);
  if (!handler.ok) return true;  // OpenPath then decides whether anything is associated
  return !isCLIShim(handler.command);
}

Error openFirstGUI(const std::vector<std::string>& candidates, std::string_view name) {
  std::string path = firstGUI(candidates);
  if (!path.empty()) return run::OpenPath(path);
  return errNotFound(name);
}

}  // namespace quorvex::agents
