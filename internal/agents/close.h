// Asking running applications to quit before their configuration changes.
//
// Close finds the processes of the selected applications and asks each of their visible
// top-level windows to close, the way the window's own close button would; then it waits
// so the applications can save and exit: the wizard's window waits 800 ms whatever was found;
// an unattended run waits only when it asked a window to close, and only until the processes
// it asked are gone (at most the same 800 ms). It never forces the outcome: an application
// that ignores the request or asks the user something keeps running. Command-line launchers
// carrying the same name are left alone. What it did is returned for the log.
//
// Windows: processes from a Toolhelp snapshot (the executable name matched against WinExe,
// without regard to case; QueryFullProcessImageNameW as the image path); each of their
// visible top-level windows gets WM_CLOSE.
//
// POSIX: processes from /proc (comm matched against LinuxProc, /proc/PID/exe as the image
// path); windows are the viewable X11 top-level windows whose _NET_WM_PID is the process,
// which get WM_DELETE_WINDOW. Without a display no window is asked, but the fixed wait still
// runs.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace quorvex::agents {

struct Spec;

// How long the applications are given after they were asked.
inline constexpr std::chrono::milliseconds kCloseWait{800};

enum class CloseWait {
  kFixed,      // the whole wait, whether or not a window was asked
  kUntilGone,  // no wait unless a window was asked; then until its process is gone
};

// What a call did.
struct Closed {
  int windows = 0;                      // windows asked to close
  std::chrono::milliseconds waited{0};  // spent waiting afterwards
  bool gone = false;                    // kUntilGone: every process asked had ended within the wait
};

// closeGUI of the catalogue entries for the IDs.
Closed Close(const std::vector<std::string>& ids, CloseWait wait = CloseWait::kFixed);

// Asks the entries' applications to quit, then waits as `wait` says, at most `limit`.
// Without process names to match (e.g. Codex alone) or without a process list it returns at
// once, without the wait.
Closed closeGUI(const std::vector<Spec>& entries, CloseWait wait = CloseWait::kFixed,
                std::chrono::milliseconds limit = kCloseWait);

// The log's line for a call: how many windows were asked and how long it waited.
std::string describe(const Closed& c);

}  // namespace quorvex::agents
