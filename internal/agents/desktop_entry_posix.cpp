#include "internal/agents/desktop_entry.h"

#include "internal/mcp/mcp.h"

namespace quorvex::agents {

ServerCommand claudeDesktopEntry(const std::string& npx) {
  return {npx, {"-y", std::string(mcp::kPackage)}};
}

}  // namespace quorvex::agents
