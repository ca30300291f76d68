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

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::pathx {

// The platform's path separator ('/' or '\') and PATH list separator (':' or ';').
extern const char kSep;
extern const char kListSep;

// Elements joined with kSep, empty elements skipped, then cleaned; "" if all are empty.
std::string Join(std::initializer_list<std::string_view> elems);
std::string Join(const std::vector<std::string>& elems);

// The shortest lexically equivalent path: repeated separators collapsed, "." removed, ".."
// resolved against the element before it (kept at the start of a relative path, dropped
// after the root), no trailing separator. "" stays ""; a path that cleans to nothing is ".".
// The platform's rules: CleanPosix or CleanWindows.
std::string Clean(std::string_view path);

// Both platforms' rules, built everywhere so that each is tested on every build.
// CleanPosix: '/' is the separator and a leading '/' the root.
std::string CleanPosix(std::string_view path);
// CleanWindows: '/' becomes '\' first; a volume in front is kept as written and never
// removed by "..": a drive ("C:", rooted as "C:\" or relative to that drive's working
// directory as "C:x") or a UNC share ("\\server\share", always rooted). A drive alone
// cleans to "C:.", like "." for an empty relative path.
std::string CleanWindows(std::string_view path);
// Whether a Windows path is absolute: "C:\..." (either slash) or a UNC path. "\x" and
// "C:x" depend on the working directory and are not.
bool IsAbsWindows(std::string_view path);

// The extensions Windows tries for a program name: PATHEXT's entries in order (a missing
// leading dot added, empty entries skipped), or ".com;.exe;.bat;.cmd" when it names none.
std::vector<std::string> PathExts(std::string_view pathext);
// The files tried for a program name on Windows, in order: the name itself when it already
// ends in one of exts (compared without regard to case), then the name with each of exts.
// A name without such an extension (npm's shell script beside npm.cmd) is never run as is.
std::vector<std::string> ProgramCandidates(std::string_view name,
                                           const std::vector<std::string>& exts);

// A name containing a separator is checked as given; otherwise each non-empty, absolute PATH
// entry in order, and the first executable regular file wins (a match only through an empty
// or relative entry, i.e. the working directory, never counts). Returns the path found.
// On Windows "executable" means one of ProgramCandidates(name, PathExts($PATHEXT)), tried in
// that order in each entry, a name with '\', '/' or ':' counts as having a directory, and the
// path found ends in the file's own spelling of its name (npx.cmd, not npx.CMD from PATHEXT).
// Error text when nothing matches: exec: "NAME": executable file not found in $PATH
Result<std::string> LookPath(std::string_view name);
// The same, passing over every program for which `skip` (when set) says true as if it were
// not there: the search goes on down the path.
Result<std::string> LookPath(std::string_view name,
                             const std::function<bool(const std::string&)>& skip);

// What a path names, links followed to their end.
struct FileStat {
  int err = 0;  // 0, or the errno that says why nothing can be told
  bool dir = false;
  // The last modification in the platform's own ticks: only ever compared, never shown.
  int64_t mtime = 0;
};
// On Windows only name-surrogate reparse points (symbolic links, junctions) are followed; any
// other reparse point (an app execution alias such as WindowsApps\winget.exe, a cloud-file
// placeholder) stands for the file itself, which Windows runs or opens on demand.
FileStat StatFollow(const std::string& path);

// Whether two paths name the same place as written: cleaned, then compared exactly on POSIX
// and without regard to letter case on Windows, as its file systems compare names.
bool SamePath(std::string_view a, std::string_view b);

// Windows' reparse rules, plain functions so that every build tests them.
inline constexpr uint32_t kReparseTagSymlink = 0xA000000C;
inline constexpr uint32_t kReparseTagMountPoint = 0xA0000003;
inline constexpr uint32_t kReparseTagAppExecLink = 0x8000001B;
inline constexpr uint32_t kErrorCantAccessFile = 1920;  // opening an alias through its target
// How a reparse point's file information is read.
enum class Reparse {
  kItself,  // its own attributes: it stands for the file
  kTarget,  // those of what it leads to
  kMissing  // nothing usable: a link leading nowhere, or an error
};
// From its tag (nullopt when the tag could not be read) and the Win32 error of opening it with
// links followed (0: opened; unused when the tag alone decides). Name surrogates are followed,
// other tags are the file itself; without the tag, an open refused with kErrorCantAccessFile
// is the mark of a reparse point the system does not follow.
Reparse ReparseRule(std::optional<uint32_t> tag, uint32_t open_error);

// An app execution alias as Windows stores one (IO_REPARSE_TAG_APPEXECLINK): the package
// family name ("Claude_pzs8sxrjxfjjc"), the application's user model ID and the program it
// starts.
struct AppAlias {
  std::string package, app, target;
};
// The alias's reparse data (what follows the tag, length and reserved fields): a 32-bit
// version 3, then UTF-16 strings, each ended by a NUL. nullopt for anything else.
std::optional<AppAlias> ParseAppExecLink(std::string_view data);
// What ReadAppAlias tells about a path: whether it is an alias and, when its data could be
// read, that data.
struct AliasInfo {
  bool alias = false;
  std::optional<AppAlias> data;
};
// Never an alias on POSIX.
AliasInfo ReadAppAlias(const std::string& path);

// Puts those of extraDirs(homeDir()) that exist as directories (links followed), each once,
// in front of PATH; the old value follows unchanged as one element. Write failures are
// ignored.
void Refresh();

// The ten well-known install directories as built from the environment, in order, whether
// they exist or not. Unset variables give relative paths.
std::vector<std::string> extraDirs(const std::string& home);

// The user's home directory as the platform names it ($HOME, or %USERPROFILE% on Windows); ""
// when unset. This is
// what config::HomeDir returns; it lives here because Refresh needs it and pathx sits below
// config.
std::string homeDir();

}  // namespace quorvex::pathx
