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
  // Why the entry may not start, for the job's status; "" when nothing is known against it.
  std::string warning;
};

// The entry for the npx found at `npx` (a full path). On Windows the path is written as cmd
// reads it whole: cmd drops the quotes around a program path that holds a character of
// &<>()@^| (and splits such a path unquoted), so such a path is written in its 8.3 short form
// when that has none of them; when it has no such form the path stays as it is and `warning`
// says so.
ServerCommand claudeDesktopEntry(const std::string& npx);

}  // namespace quorvex::agents
