// Questions tests ask about processes, per platform.
#pragma once

namespace quorvex::testutil {

// Whether the process still runs: false when it is gone or has exited (a zombie nobody has
// reaped yet counts as exited).
bool Running(int pid);

// Kills the process at once; nothing happens when it is gone.
void Kill(int pid);

// Whether the tests run under Wine rather than on Windows or POSIX, for the few behaviours
// where Wine's cmd.exe differs from Windows'.
bool UnderWine();

}  // namespace quorvex::testutil
