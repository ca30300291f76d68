#include "internal/agents/desktop_entry.h"

#include "internal/mcp/mcp.h"

namespace quorvex::agents {

ServerCommand claudeDesktopEntry(const std::string& npx) {
  return {"cmd", {"/c", npx, "-y", std::string(mcp::kPackage)}};
}

}  // namespace quorvex::agents
