/*
 * Makes npx itself the command, with the shared server arguments and no warning.
 */
#include "internal/agents/desktop_entry.h"

#include "internal/mcp/mcp.h"

namespace quorvex::agents {

ServerCommand claudeDesktopEntry(const std::string& npx) {
  return {npx, mcp::ServerArgs(), ""};
}

}  // namespace quorvex::agents
