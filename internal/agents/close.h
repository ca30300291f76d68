// Asking running applications to quit before their configuration changes.
//
// Close finds the processes of the selected applications and asks each of their visible
// top-level windows to close, the way the window's own close button would; then it waits
// 800 ms so the applications can save and exit. It neither checks nor forces the outcome: an
// application that ignores the request or asks the user something keeps running. Command-line
// launchers carrying the same name are left alone. Reports nothing.
//
// Windows: processes from a Toolhelp snapshot (the executable name matched against WinExe,
// without regard to case; QueryFullProcessImageNameW as the image path); each of their
// visible top-level windows gets WM_CLOSE.
//
// POSIX: processes from /proc (comm matched against LinuxProc, /proc/PID/exe as the image
// path); windows are the viewable X11 top-level windows whose _NET_WM_PID is the process,
// which get WM_DELETE_WINDOW. Without a display no window is asked, but the wait still runs.
#pragma once

#include <string>
#include <vector>

namespace quorvex::agents {

struct Spec;

// closeGUI of the catalogue entries for the IDs.
void Close(const std::vector<std::string>& ids);

// Asks the entries' applications to quit. Without process names to match (e.g. Codex alone)
// or without a process list it returns at once, without the wait.
void closeGUI(const std::vector<Spec>& entries);

}  // namespace quorvex::agents
