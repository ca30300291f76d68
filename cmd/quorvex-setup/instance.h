// One run of the installer at a time, per user: two runs would write the same configuration
// files and drive the same tools at once.
#pragma once

namespace quorvex::workflow {

// Takes the user's installer lock for the rest of the process; false when another running
// process holds it. Where the lock cannot be made at all, the run goes on (true): a missing
// lock must not stop an installation. On Windows a named mutex of the session; on Linux an
// advisory lock on "quorvex-setup.lock" in $XDG_RUNTIME_DIR, else in the log's default
// folder.
bool TakeInstanceLock();

}  // namespace quorvex::workflow
