#include "internal/pathx/pathx.h"

#include <sys/stat.h>

#include <algorithm>

#include "internal/base/env.h"

namespace quorvex::pathx {
namespace {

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

bool isDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string Join(std::initializer_list<std::string_view> elems) {
  return joinRange(elems);
}

std::string Join(const std::vector<std::string>& elems) {
  return joinRange(elems);
}

std::string Clean(std::string_view path) {
  if (path.empty()) return {};
  const bool rooted = path.front() == kSep;
  std::vector<std::string_view> parts;
  size_t dotdots = 0;  // leading ".." of a relative path, which cannot be resolved
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find(kSep, i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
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
  std::string out = rooted ? std::string(1, kSep) : std::string();
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) out += kSep;
    out += parts[k];
  }
  if (out.empty()) return ".";
  return out;
}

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
    if (std::find(taken.begin(), taken.end(), dir) != taken.end()) continue;
    if (!isDir(dir)) continue;
    taken.push_back(dir);
  }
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
