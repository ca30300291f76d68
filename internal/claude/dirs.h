// The two file-system steps of the writability probe, per platform.
#pragma once

#include <string>

#include "internal/base/error.h"

namespace quorvex::claude {

// Creates dir and its missing ancestors (mode 0755 where modes apply); an existing
// directory is fine.
Error makeDirs(const std::string& dir);
// Creates path exclusively (fails when it exists; sys() tells EEXIST apart) and closes it.
Error createNew(const std::string& path);
// Deletes a file; errors are ignored.
void removeFile(const std::string& path);

}  // namespace quorvex::claude
