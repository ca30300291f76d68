// Ending the process from the window task.
//
// The window's end is a few steps (the close request, the window's destruction, removing
// temporary files, ending the process), each written to the run log with the time since the
// first, so that a run that was slow to end shows where it waited. From the first step on, a
// watchdog thread ends the process once kExitBound has passed, whatever a step waits for
// (a window system, a driver, a stuck file): a process that stayed after its window had gone
// would hold the single-instance lock and refuse the next run.
#pragma once

#include <chrono>
#include <string_view>

namespace quorvex::ui {

// How long the window's end may take from its first step.
inline constexpr std::chrono::milliseconds kExitBound{3000};

// The window's end has begun (why: what asked for it, such as "Finish"): logged, and the
// watchdog armed. Later calls only log their why as a step. Safe from any thread.
void BeginExit(std::string_view why);

// One step of the end, logged with the time since BeginExit (or alone before it).
void ExitStep(std::string_view step);

// Ends the process at once with code: no static destructors, no atexit handlers, and
// threads still running hooks are abandoned where they stand. Temporary files those threads
// have in flight (tempfiles.h) are removed first; the files they were replacing keep their
// old or their new content. Each of these steps is logged (ExitStep).
[[noreturn]] void osExit(int code);

// The last step alone: the process ends with code, nothing else done.
[[noreturn]] void endNow(int code);

}  // namespace quorvex::ui
