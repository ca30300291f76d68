// Prefetch of the MCP server package, so an agent's first start of the server through npx
// does not time out while npm downloads it.
//
// Warm runs `npx` once, hidden, in its own process group, with a deadline; on time-out the
// child's whole process tree is killed. Blocks the caller; uses one extra waiter thread that
// always ends once the child has exited.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::mcp {

// Reports "Downloading MCP package…" (when `progress` is set), refreshes PATH and has npx
// fetch the package and run a no-op node one-liner. Errors: "npx is not on PATH",
// "node is not on PATH", "npx prefetch @quorvex/mcp-server: <cause>" and, after 180 s,
// "timed out waiting for npx to fetch @quorvex/mcp-server".
Error Warm(const std::function<void(const std::string&)>& progress);

// "-y", "--package=@quorvex/mcp-server", "--", "node", "-e", "process.exit(0)".
std::vector<std::string> WarmArgs();

// Tests shorten the deadline (default 180 s) and the grace after the kill (default 5 s).
// Not meant to change while a Warm runs.
void SetWarmTimeoutsForTest(std::chrono::milliseconds deadline, std::chrono::milliseconds grace);

}  // namespace quorvex::mcp
