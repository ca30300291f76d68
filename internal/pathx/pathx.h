// Paths and the program search path.
//
// Join and Clean build paths the way the whole project does: elements joined with the
// platform separator, empty elements skipped, the result cleaned lexically (no file system
// access). Joining onto an empty home or an unset variable therefore gives a relative path.
//
// LookPath is the one program look-up of the project; Refresh puts well-known install
// directories in front of PATH so that tools installed during the run become reachable.
// Every environment access goes through quorvex::env, so all of this is safe to call from
// any thread; two overlapping Refresh calls race only in that the later write wins.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::pathx {

inline constexpr char kSep = '/';
inline constexpr char kListSep = ':';  // separator of PATH entries

// Elements joined with kSep, empty elements skipped, then cleaned; "" if all are empty.
std::string Join(std::initializer_list<std::string_view> elems);
std::string Join(const std::vector<std::string>& elems);

// The shortest lexically equivalent path: repeated separators collapsed, "." removed, ".."
// resolved against the element before it (kept at the start of a relative path, dropped
// after the root), no trailing separator. "" stays ""; a path that cleans to nothing is ".".
std::string Clean(std::string_view path);

// A name containing a separator is checked as given; otherwise each non-empty, absolute PATH
// entry in order, and the first executable regular file wins (a match only through an empty
// or relative entry, i.e. the working directory, never counts). Returns the path found.
// Error text when nothing matches: exec: "NAME": executable file not found in $PATH
Result<std::string> LookPath(std::string_view name);

// Puts those of extraDirs(homeDir()) that exist as directories (links followed), each once,
// in front of PATH; the old value follows unchanged as one element. Write failures are
// ignored.
void Refresh();

// The ten well-known install directories as built from the environment, in order, whether
// they exist or not. Unset variables give relative paths.
std::vector<std::string> extraDirs(const std::string& home);

// The user's home directory as the platform names it ($HOME here); "" when unset. This is
// what config::HomeDir returns; it lives here because Refresh needs it and pathx sits below
// config.
std::string homeDir();

}  // namespace quorvex::pathx
