// The platform half of the temporary-file registry (tempfiles.h).
#pragma once

#include <string>

namespace quorvex::tempfiles::detail {

// Writes path in the system's own form, terminated, into out (kPathBytes bytes, aligned for
// any character type); false when it does not fit or cannot be converted.
bool storePath(const std::string& path, unsigned char* out);

// Removes the file a stored path names; a missing file is no error. Async-signal-safe on
// POSIX.
void removeStored(const unsigned char* stored);

// Removes every entered file without waiting for create calls under way; what a signal
// handler may do. Async-signal-safe.
void removeAllNow();

}  // namespace quorvex::tempfiles::detail
