// Internals of the runner, shared between its files and its tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/run/run.h"

namespace quorvex::run {

inline constexpr size_t kClipLimit = 1200;  // code points of child output kept in errors

// Trimmed output; beyond kClipLimit code points (an invalid byte counts as one) the first
// kClipLimit followed by "…", invalid bytes of the kept part replaced by U+FFFD.
std::string clip(std::string_view output);

// Whether the target is a shell: location or a URL with a scheme (ASCII letters, digits,
// '+', '-', '.' before the first "://").
bool shellOpenTarget(std::string_view target);

// A system program's path; on POSIX the name itself, looked up on PATH when started.
std::string system32(std::string_view name);

// A command with program, arguments, environment snapshot and the look-up done, no preset.
Cmd prepare(std::string_view program, std::vector<std::string> args);

// Starts the command detached in a session of its own with every stream on the null device,
// and releases it at once: never waited for, no zombie left. Only start errors are reported.
Error startReleased(Cmd& cmd);

// StartVisible under its internal name.
Error startDetached(std::string_view program, std::vector<std::string> args);

// Whether a handler is configured for the URL scheme.
bool schemeRegistered(std::string_view scheme);

// Hands the target to the desktop's opener and waits for it: "open TARGET: CAUSE" on failure.
Error shellExecute(std::string_view target);

// Starts the platform's opener for a shell: location / a URL, detached. Error when it cannot
// be started (on POSIX there is no shell-location opener, so always an error).
Error startShellLocation(std::string_view target);
Error startURL(std::string_view url);

// KillTree without the started check.
void killTree(Cmd& cmd);

// "exit status N" (N in hex with 0x beyond 16 bits).
std::string exitStatusText(uint32_t code);

}  // namespace quorvex::run
