// Seeing what the wizard set up and taking it out again: what the quiet --status prints and
// what --remove (and the window's removal) does, over the workflow's Ops.
#pragma once

#include <string>
#include <vector>

#include "cmd/quorvex-setup/workflow.h"

namespace quorvex::workflow {

// One supported application: whether it is installed and what it holds of Quorvex.
struct AppStatus {
  std::string id, name;
  bool found = false;
  agents::AppState state;
};

// Refreshes the search path, detects every application and reads each one's state, found or
// not (an app taken off the computer may have left its file with our entry). Reads only.
// With `only`, just those apps (their tools' list commands are not run for the others).
std::vector<AppStatus> ReadStatus(const Ops& ops, const std::vector<std::string>& only = {});

// "NAME: connected (WHAT IT READ)", "needs repair", "not connected", "not installed"; a
// state that could not be read says so with the cause's first line.
std::string StatusLine(const AppStatus& s);

// What one application's removal came to.
struct Removal {
  std::string id, name;
  Error err;  // none: nothing of Quorvex is left there
};

// Removes Quorvex from the apps among `ids` (empty: every app) that hold something of it, in
// catalogue order. As for an install, those apps are asked to quit first; then each app's
// Remove runs under its ID for the backups' names (runlog::ForApp); its error is the app's
// outcome. Apps that hold nothing are not in the result. Logs each step; each step's line also goes
// to progress.
std::vector<Removal> RemoveApps(const Ops& ops, const std::vector<AppStatus>& status,
                                const std::vector<std::string>& ids, const Progress& progress);

}  // namespace quorvex::workflow
