// The log of one run: what the wizard did, for support to read afterwards.
//
// One process-wide log, opened once at start. Every line is written to the file as soon as
// it is made (no buffer to lose when the process ends from the window task), each behind the
// local time of day. What goes in: the version and platform, detection, every command with
// its arguments, exit status, duration and the last lines of its output, every file written
// with its sizes, the server check and each application's outcome. What never goes in: a
// file's contents or an environment variable's value, because configuration files and
// environments hold tokens; callers pass only paths, sizes, command lines and errors.
//
// A log that cannot be opened or written never stops anything: every call then does
// nothing, and Open's error is only for the caller to mention. Safe from any thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::runlog {

// How many logs the default folder keeps, the new one included.
inline constexpr size_t kKeep = 10;

// The default folder: "%TEMP%\Quorvex Setup" on Windows; "$XDG_STATE_HOME/quorvex-setup",
// else "~/.local/state/quorvex-setup" on Linux. "" when neither can be named.
std::string DefaultDir();

// Starts the log. With file "", a new file in DefaultDir() (created with its ancestors)
// named by the start time, "quorvex-setup-YYYYMMDD-HHMMSS.log" (a "-N" suffix when that
// name is taken), after which only the newest kKeep such files stay; other files there are
// never touched. With a file, lines are appended to it (created with its folders when
// missing). A second Open ends the first log. On failure there is no log and the error says
// why.
Error Open(const std::string& file = {});
// Ends the log; later calls do nothing until the next Open.
void Close();

// The open log's path, "" when there is none.
std::string Path();

// The folder that holds the open log, "" when there is none.
std::string Folder();

// One line (line feeds inside it start new, indented lines).
void Line(std::string_view text);
// The same, unless another thread keeps the log busy for longer than wait (a write stuck in
// the file system): then nothing, and false. For the process's end, which must not wait.
bool LineWithin(std::string_view text, std::chrono::milliseconds wait);

// A command that was run and waited for: the program and arguments as given, its result
// (none = exit status 0), how long it took and the last lines of its output.
void Command(std::string_view program, const std::vector<std::string>& args, const Error& result,
             std::chrono::steady_clock::duration took, std::string_view output = {});

// A file the wizard wrote: existed before (with its size) or created, its new size, and the
// write's error if it failed.
void FileWritten(const std::string& path, bool existed, size_t before, size_t after,
                 const Error& result);

// The last `lines` non-empty lines of a tool's output, each cut to 300 bytes at a
// character boundary, without trailing white space.
std::vector<std::string> Tail(std::string_view output, size_t lines = 8);

}  // namespace quorvex::runlog
