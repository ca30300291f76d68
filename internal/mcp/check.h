// Whether the MCP server starts and answers, checked the way the applications start it.
//
// CheckServer runs the server exactly as the written configurations do (the full path of
// npx, "-y", the package), speaks the MCP stdio transport to it (newline-delimited JSON-RPC
// 2.0: initialize, notifications/initialized, tools/list), then closes its stdin, gives it
// kExitGrace to leave and kills its whole process tree. Notifications, log messages and
// requests of the server are skipped; responses are matched by id. The whole check has a
// deadline (kCheckDeadline); nothing it started is left running afterwards.
//
// Error texts, for people. The first line is the short form: the first line the server
// wrote to stderr when it ended before answering, otherwise what went wrong ("npx is not on
// PATH", "the server did not answer initialize within 60 s", "the server wrote a line that
// is not JSON: …", "tools/list failed: … (code -32603)"). Further lines, when there are any,
// hold what happened and everything the server wrote to stderr (its first 64 KiB, as text:
// on Windows read in the console's code page when it is not UTF-8, as npm prints there).
// Blocks the caller; safe from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/run/run.h"

namespace quorvex::mcp {

inline constexpr std::string_view kProtocolVersion = "2025-06-18";
inline constexpr std::string_view kClientName = "quorvex-setup";
inline constexpr std::string_view kClientVersion = "1.0.0";
inline constexpr std::chrono::milliseconds kCheckDeadline{60'000};
inline constexpr std::chrono::milliseconds kExitGrace{2'000};
inline constexpr size_t kMaxLine = 4 * 1024 * 1024;  // bytes of one message line

// What the server said about itself.
struct ServerAnswer {
  std::string name;     // serverInfo.name ("" when it gave none)
  std::string version;  // serverInfo.version ("" when it gave none)
  std::vector<std::string> tools;
};

// Reports "Checking the MCP server…" (when progress is set), refreshes PATH, looks up npx
// and runs the exchange with it. Error "npx is not on PATH" when there is none.
Result<ServerAnswer> CheckServer(const std::function<void(const std::string&)>& progress);

// The exchange with a prepared command (started here; its sinks are not used).
Result<ServerAnswer> CheckCommand(run::Cmd cmd);

// Tests shorten the deadline and the exit grace. Not meant to change while a check runs.
void SetCheckTimeoutsForTest(std::chrono::milliseconds deadline, std::chrono::milliseconds grace);

}  // namespace quorvex::mcp
