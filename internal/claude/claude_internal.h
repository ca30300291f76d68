// Steps of claude::Install, exposed for tests.
#pragma once

#include <string>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::claude {

// winget install of Git; "install Git from <download page>" when winget is missing.
Error installGit();
// npm install of the Claude Code CLI: globally when npm's global root is writable, else under
// userNPMPrefix; a global install refused for permissions is retried once under the prefix.
Error installClaudeCLI(const std::string& npm);
// Whether `npm root -g` names a directory we can create files in.
bool globalPrefixWritable(const std::string& npm);
// HOME/.local, after creating HOME/.local/bin. Fails when HOME is unknown or the directory
// cannot be made ("cannot create <prefix>: <cause>").
Result<std::string> userNPMPrefix();
// Creates dir (and ancestors), then creates and deletes a ".qx-w-<digits>" file in it.
bool dirWritable(const std::string& dir);
// Whether the error text (lower-cased) holds a permission-problem marker.
bool permissionDenied(const Error& err);
// Whether the error text (lower-cased) says an option or flag is unknown.
bool unknownOption(const Error& err);
// Whether an argument is exactly "--prefix".
bool hasPrefixFlag(const std::vector<std::string>& args);

}  // namespace quorvex::claude
