/*
 * Cleans and joins paths by text alone, applies the Windows rules for program names and reparse
 * points as plain functions, and extends PATH with known install directories. Join glues the
 * elements and hands the result to the platform's Clean, which picks CleanPosix or CleanWindows;
 * both of these split off what must not change and leave the rest to cleanRest. Refresh takes the
 * list from extraDirs, keeps the directories that exist and writes PATH through env. The LookPath
 * overload that searches PATH, homeDir and isDir come from the platform side.
 */
#include "internal/pathx/pathx.h"

#include <algorithm>
#include <cctype>

#include "internal/base/env.h"
#include "internal/base/utf.h"
#include "internal/pathx/pathx_internal.h"

namespace quorvex::pathx {
namespace {

// A separator goes in only once out has text, so leading empty elements do not turn a relative
// path into a rooted one: "" and "npm" give "npm". Doubled separators, as from "a/" and "b", are
// left for Clean to collapse.
template <typename Range>
std::string joinRange(const Range& elems) {
  std::string out;
  for (std::string_view e : elems) {
    if (e.empty()) continue;
    if (!out.empty()) out += kSep;
    out += e;
  }
  return Clean(out);
}

// Cleans the part of a path after its volume (if any): `rooted` when it starts at the root.
std::string cleanRest(std::string_view path, char sep, bool rooted) {
  std::vector<std::string_view> parts;
  size_t dotdots = 0;  // leading ".." of a relative path, which cannot be resolved
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find(sep, i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // More parts than leading ".." means the last part is an ordinary name that can be taken
      // back. With "../a/../..", "a" is pushed and popped, then the count equals dotdots and the
      // second ".." is kept, giving "../..".
      if (parts.size() > dotdots) {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
        ++dotdots;
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = rooted ? std::string(1, sep) : std::string();
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += sep;
    out += parts[k];
  }
  return out;
}

bool isSlash(char c) {
  return c == '\\' || c == '/';
}

bool isDrive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]));
}

// The length of a UNC volume (two backslashes, a server, a backslash, a share) at the start
// of p, whose slashes are already backslashes; 0 when p does not start with one.
size_t uncVolumeLen(std::string_view p) {
  if (p.size() < 3 || p[0] != '\\' || p[1] != '\\' || p[2] == '\\') return 0;
  const size_t server_end = p.find('\\', 2);
  if (server_end == std::string_view::npos) return 0;
  // Repeated backslashes between server and share are passed over but stay within the volume
  // length. A server with nothing after them is no UNC volume.
  size_t share = server_end + 1;
  while (share < p.size() && p[share] == '\\') ++share;
  if (share == p.size()) return 0;
  const size_t share_end = p.find('\\', share);
  return share_end == std::string_view::npos ? p.size() : share_end;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string Join(std::initializer_list<std::string_view> elems) {
  return joinRange(elems);
}

std::string Join(const std::vector<std::string>& elems) {
  return joinRange(elems);
}

std::string CleanPosix(std::string_view path) {
  if (path.empty()) return {};
  std::string out = cleanRest(path, '/', path.front() == '/');
  return out.empty() ? "." : out;
}

std::string CleanWindows(std::string_view path) {
  if (path.empty()) return {};
  std::string p(path);
  std::replace(p.begin(), p.end(), '/', '\\');
  if (const size_t unc = uncVolumeLen(p); unc > 0) {
    // The rest counts as rooted even when it is empty, so ".." cannot climb into the share name:
    // "\\srv\share\..\x" becomes "\\srv\share\x".
    std::string rest = cleanRest(std::string_view(p).substr(unc), '\\', true);
    // The bare share stays as written; anything below it hangs off its root.
    if (rest == "\\" && unc == p.size()) rest.clear();
    return p.substr(0, unc) + rest;
  }
  // The drive is cut off before cleaning so that ".." cannot remove it: "C:\..\x" becomes "C:\x",
  // while "C:..\x" is relative and stays as it is.
  const size_t vol = isDrive(p) ? 2 : 0;
  std::string_view rest = std::string_view(p).substr(vol);
  std::string out = cleanRest(rest, '\\', !rest.empty() && rest.front() == '\\');
  if (out.empty()) out = ".";
  return p.substr(0, vol) + out;
}

bool IsAbsWindows(std::string_view path) {
  if (isDrive(path)) return path.size() >= 3 && isSlash(path[2]);
  return path.size() >= 2 && isSlash(path[0]) && isSlash(path[1]);
}

std::vector<std::string> PathExts(std::string_view pathext) {
  std::vector<std::string> out;
  size_t i = 0;
  // The bound includes size() so that the entry after the last semicolon is read too; i then
  // becomes size() + 1 and ends the loop.
  while (i <= pathext.size()) {
    size_t j = pathext.find(';', i);
    if (j == std::string_view::npos) j = pathext.size();
    std::string_view e = pathext.substr(i, j - i);
    i = j + 1;
    if (e.empty()) continue;
    out.push_back(e.front() == '.' ? std::string(e) : "." + std::string(e));
  }
  if (out.empty()) out = {".com", ".exe", ".bat", ".cmd"};
  return out;
}

std::vector<std::string> ProgramCandidates(std::string_view name,
                                           const std::vector<std::string>& exts) {
  std::vector<std::string> out;
  const std::string low = lower(name);
  for (const std::string& e : exts) {
    const std::string le = lower(e);
    // The name must be longer than the extension, so ".exe" alone does not count as a name that
    // has one. "npm.CMD" matches ".cmd" and is tried first in its own spelling; "npm.CMD.com" and
    // the others follow.
    if (low.size() > le.size() && low.ends_with(le)) {
      out.emplace_back(name);
      break;
    }
  }
  for (const std::string& e : exts) out.push_back(std::string(name) + e);
  return out;
}

// A readable tag decides first. The app alias tag 0x8000001B has bit 29 clear and stands for
// itself whatever open_error says, while the symlink tag 0xA000000C has it set and goes on to the
// result of the open.
Reparse ReparseRule(std::optional<uint32_t> tag, uint32_t open_error) {
  // IsReparseTagNameSurrogate: the tag's bit 29 marks a reparse point that names another
  // place in the file system.
  if (tag && (*tag & 0x20000000u) == 0) return Reparse::kItself;
  if (open_error == 0) return Reparse::kTarget;
  if (!tag && open_error == kErrorCantAccessFile) return Reparse::kItself;
  return Reparse::kMissing;
}

std::optional<AppAlias> ParseAppExecLink(std::string_view data) {
  // Reads four bytes, lowest first, so 03 00 00 00 gives 3. It does no bounds check of its own;
  // the size test before its one use must stay in front of it.
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v |= uint32_t(uint8_t(data[at + k])) << (8 * k);
    return v;
  };
  if (data.size() < 4 || u32(0) != 3) return std::nullopt;
  std::string fields[3];
  size_t at = 4;
  for (std::string& f : fields) {
    std::wstring w;
    for (;;) {
      // Two bytes are needed for each unit, so data that ends before a NUL, or with half a unit,
      // rejects the whole alias. Bytes after the third string are not looked at.
      if (at + 2 > data.size()) return std::nullopt;  // a string without its end
      const wchar_t unit = wchar_t(uint8_t(data[at]) | (uint8_t(data[at + 1]) << 8));
      at += 2;
      if (unit == 0) break;
      w += unit;
    }
    f = Narrow(w);
  }
  return AppAlias{std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
}

Result<std::string> LookPath(std::string_view name) {
  return LookPath(name, nullptr);
}

// The order matters: Refresh keeps it, and a PATH search takes the first match, so an earlier row
// wins when two directories hold the same program.
std::vector<std::string> extraDirs(const std::string& home) {
  const std::string pf = env::Get("ProgramFiles");
  const std::string pf86 = env::Get("ProgramFiles(x86)");
  const std::string appdata = env::Get("APPDATA");
  const std::string local = env::Get("LOCALAPPDATA");
  return {
      Join({pf, "nodejs"}),
      Join({pf86, "nodejs"}),
      Join({appdata, "npm"}),
      Join({local, "Programs", "nodejs"}),
      Join({pf, "Git", "cmd"}),
      Join({pf86, "Git", "cmd"}),
      Join({home, ".local", "bin"}),
      Join({local, "Programs", "Claude"}),
      Join({local, "Programs", "cursor"}),
      Join({local, "Programs", "Microsoft VS Code", "bin"}),
  };
}

void Refresh() {
  const std::vector<std::string> candidates = extraDirs(homeDir());
  const std::string current = env::Get("PATH");
  std::vector<std::string> taken;
  for (const std::string& dir : candidates) {
    if (dir.empty()) continue;
    // Repeats are found by exact text and the first one keeps its place, as when both ProgramFiles
    // variables hold the same path.
    if (std::find(taken.begin(), taken.end(), dir) != taken.end()) continue;
    // A relative candidate, left by an unset variable, is tested against the current working
    // directory.
    if (!isDir(dir)) continue;
    taken.push_back(dir);
  }
  // An empty old value is left out, since it would add a trailing separator and with it an empty
  // entry.
  if (!current.empty()) taken.push_back(current);
  std::string value;
  for (size_t k = 0; k < taken.size(); ++k) {
    if (k > 0) value += kListSep;
    value += taken[k];
  }
  // A failed write leaves the old search path, which is still usable.
  (void)env::Set("PATH", value);
}

}  // namespace quorvex::pathx
