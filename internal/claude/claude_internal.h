// Steps of claude::Install, exposed for tests.
#pragma once

#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/pathx/pathx.h"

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

// The Claude Code CLI: the first "claude" on the search path that is not Claude Desktop's
// (isDesktopClaude), else one in the folder where npm links the commands of a per-user
// install (npmBinDir of userNPMPrefix's folder); the search path's error when neither is
// there.
Result<std::string> findCLI();
// Whether a program found for "claude" is Claude Desktop's rather than the CLI: it sits in
// one of the desktop app's program folders (on Windows its Claude.exe answers to "claude",
// since file names ignore case there), or it is an app execution alias of the Claude app
// package (desktopAlias).
bool isDesktopClaude(const std::string& path);
// Whether an app execution alias stands for the Claude app package: its package family is
// Claude's, or its data cannot be read (no CLI is ever such an alias; running the desktop app
// in its place would hang the installation). A path that is no alias: false.
bool desktopAlias(const pathx::AliasInfo& alias);

}  // namespace quorvex::claude
