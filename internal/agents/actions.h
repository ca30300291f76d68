// What the catalogue entries do: register the MCP server with each application (Install)
// and open it (Open).
#pragma once

#include <functional>
#include <string>

#include "internal/base/error.h"

namespace quorvex::agents {

using Progress = std::function<void(const std::string&)>;

Error installCursor(const Progress& progress);
Error installVSCode(const Progress& progress);
Error installClaude(const Progress& progress);
Error installCodex(const Progress& progress);

Error openCursor();
Error openVSCode();
Error openClaude();
Error openCodex();

}  // namespace quorvex::agents
