// The file-system steps of the writability probe, and where npm puts commands, per platform.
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
// The folder `npm install -g --prefix P` links a package's commands into: P itself on Windows
// (P\claude.cmd), P/bin elsewhere.
std::string npmBinDir(const std::string& prefix);

}  // namespace quorvex::claude
