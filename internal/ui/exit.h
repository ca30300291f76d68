// Ending the process from the window task.
#pragma once

namespace quorvex::ui {

// Ends the process at once with code: no static destructors, no atexit handlers, and
// threads still running hooks are abandoned where they stand. Temporary files those threads
// have in flight (tempfiles.h) are removed first; the files they were replacing keep their
// old or their new content.
[[noreturn]] void osExit(int code);

}  // namespace quorvex::ui
