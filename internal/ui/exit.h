// Ending the process from the window task.
#pragma once

namespace quorvex::ui {

// Ends the process at once with code: no static destructors, no atexit handlers, and
// threads still running hooks are abandoned where they stand.
[[noreturn]] void osExit(int code);

}  // namespace quorvex::ui
