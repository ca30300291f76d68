// How Claude Desktop starts the MCP server: the one part of its entry that differs per
// platform. Windows needs "cmd /c" in front of npx (a .cmd launcher is no executable there);
// elsewhere npx is started directly.
#pragma once

#include <string>
#include <vector>

namespace quorvex::agents {

struct ServerCommand {
  std::string command;
  std::vector<std::string> args;
};

// The entry for the npx found at `npx` (a full path).
ServerCommand claudeDesktopEntry(const std::string& npx);

}  // namespace quorvex::agents
