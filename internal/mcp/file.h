// The file operations behind the configuration files: read a whole file, create directories,
// and replace a file's content so that a failure leaves the old content in place.
//
// Error texts name the operation and the path ("open PATH: <cause>", "mkdir DIR: <cause>",
// "write PATH: <cause>"); the system error number stays reachable through Error::Is.
#pragma once

#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace quorvex::mcp {

struct FileContent {
  std::string data;
  bool missing = false;  // the file does not exist; data is empty and err is none
  Error err;             // any other failure, directories included
};
FileContent readWhole(const std::string& path);

// Creates `dir` and its missing ancestors (mode 0755). "" and existing directories are fine.
Error makeDirs(const std::string& dir);

// Replaces the content of the file at `path` with `data`:
// - a symbolic link is followed, so the file it points to gets the content and the link stays;
// - the file's parent directory and its ancestors are created when missing;
// - an existing file must be writable: one that the system refuses to open for writing, or
//   that has no write permission bit at all (read-only, whoever runs us), fails with EACCES
//   and keeps its content;
// - the content goes to a new file in the same directory, is flushed to disk and then
//   renamed over the target, so readers see the old or the new content, never a mix; the
//   temporary file never outlives a failure;
// - the new file keeps the old one's permission bits (and owner, where we may set it);
//   a file that did not exist gets 0644.
Error replaceFile(const std::string& path, std::string_view data);

}  // namespace quorvex::mcp
