// Deep links: the first-run prompt, its URL escaping, each application's links, whether
// links of a scheme are worth trying at all, and the desktop program as the fallback.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::agents {

// The prompt a freshly opened agent starts with: where to learn the server's tools.
std::string firstRunPrompt();

// URL query-component escaping: ASCII letters, digits and "-_.~" stay, a blank becomes "+",
// every other byte "%XX" with upper-case hex digits.
std::string queryEscape(std::string_view s);

// Claude's links in the order they are tried. desktopOnly leaves out the Claude Code link.
std::vector<std::string> claudeLinks(bool desktopOnly);
// Codex's links in the order they are tried.
std::vector<std::string> codexOpenURIs();
std::string cursorLink();
std::string vscodeLink();

// Whether deep links of the scheme should be tried: true when no handler is configured (the
// opener then decides) or the handler is a desktop program, false when it is a command-line
// launcher that would swallow the link.
bool useProtocol(std::string_view scheme);

// Opens the first desktop program of the candidates (firstGUI); errNotFound(name) when none
// qualifies.
Error openFirstGUI(const std::vector<std::string>& candidates, std::string_view name);

}  // namespace quorvex::agents
