#include <errno.h>
#include <string.h>
#include <windows.h>
#include <winioctl.h>

#include "internal/base/env.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/pathx/pathx.h"
#include "internal/pathx/pathx_internal.h"

namespace quorvex::pathx {

const char kSep = '\\';
const char kListSep = ';';

namespace {

int64_t ticks(const FILETIME& t) {
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

// The directory entry of a path: its own attributes, its reparse tag (dwReserved0) and its
// own spelling of the name. Reads the folder, not the file, so it answers for an alias too.
bool findEntry(const std::wstring& w, WIN32_FIND_DATAW* fd) {
  if (w.find_first_of(L"*?") != std::wstring::npos) return false;  // a pattern, not a name
  HANDLE h = FindFirstFileExW(w.c_str(), FindExInfoBasic, fd, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

struct WinStat {
  DWORD err = 0;  // a Win32 error, 0 when the rest holds
  DWORD attrs = 0;
  int64_t mtime = 0;
};

WinStat statFollow(const std::wstring& w) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &a)) return {GetLastError(), 0, 0};
  const WinStat own{0, a.dwFileAttributes, ticks(a.ftLastWriteTime)};
  if ((a.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return own;
  std::optional<uint32_t> tag;
  WIN32_FIND_DATAW fd;
  if (findEntry(w, &fd) && (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    tag = fd.dwReserved0;
  }
  if (ReparseRule(tag, 0) == Reparse::kItself) return own;
  // A link's own attributes say nothing about its target: open the target and ask it.
  UniqueHandle h(CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  DWORD err = 0;
  if (!h.valid() || !GetFileInformationByHandle(h.get(), &info)) {
    err = GetLastError();
    if (err == 0) err = ERROR_GEN_FAILURE;
  }
  switch (ReparseRule(tag, err)) {
    case Reparse::kItself:
      return own;
    case Reparse::kTarget:
      return {0, info.dwFileAttributes, ticks(info.ftLastWriteTime)};
    case Reparse::kMissing:
      break;
  }
  return {err, 0, 0};
}

// 0 when path is a regular file (or what stands for one), else the errno that says why not.
int checkFile(const std::string& path) {
  const WinStat st = statFollow(Widen(path));
  if (st.err != 0) return ErrnoFromWin32(st.err);
  if (st.attrs & FILE_ATTRIBUTE_DIRECTORY) return EACCES;
  return 0;
}

// The path with its last element as the file system spells it.
std::string ownSpelling(const std::string& path) {
  WIN32_FIND_DATAW fd;
  if (!findEntry(Widen(path), &fd)) return path;
  const size_t sep = path.find_last_of("\\/");
  return path.substr(0, sep == std::string::npos ? 0 : sep + 1) + Narrow(fd.cFileName);
}

bool hasDirectory(const std::string& name) {
  return name.find_first_of("\\/:") != std::string::npos;
}

}  // namespace

std::string Clean(std::string_view path) {
  return CleanWindows(path);
}

bool isDir(const std::string& path) {
  const WinStat st = statFollow(Widen(path));
  return st.err == 0 && (st.attrs & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileStat StatFollow(const std::string& path) {
  if (path.empty()) return {ENOENT, false, 0};
  const WinStat st = statFollow(Widen(path));
  if (st.err != 0) return {ErrnoFromWin32(st.err), false, 0};
  return {0, (st.attrs & FILE_ATTRIBUTE_DIRECTORY) != 0, st.mtime};
}

bool SamePath(std::string_view a, std::string_view b) {
  const std::wstring wa = Widen(CleanWindows(a)), wb = Widen(CleanWindows(b));
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                              static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

AliasInfo ReadAppAlias(const std::string& path) {
  const std::wstring w = Widen(path);
  WIN32_FIND_DATAW fd;
  if (path.empty() || !findEntry(w, &fd) ||
      (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 ||
      fd.dwReserved0 != kReparseTagAppExecLink) {
    return {};
  }
  AliasInfo out{true, std::nullopt};
  UniqueHandle h(CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return out;
  // The largest reparse buffer there is (MAXIMUM_REPARSE_DATA_BUFFER_SIZE).
  std::string buf(16 * 1024, '\0');
  DWORD n = 0;
  if (!DeviceIoControl(h.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buf.data(),
                       static_cast<DWORD>(buf.size()), &n, nullptr) ||
      n < 8) {
    return out;
  }
  // The tag (32 bits), the data's length (16 bits), 16 reserved bits, then the data.
  uint32_t tag = 0;
  uint16_t len = 0;
  memcpy(&tag, buf.data(), 4);
  memcpy(&len, buf.data() + 4, 2);
  if (tag != kReparseTagAppExecLink || 8u + len > n) return out;
  out.data = ParseAppExecLink(std::string_view(buf.data() + 8, len));
  return out;
}

std::string homeDir() {
  return env::Get("USERPROFILE");
}

Result<std::string> LookPath(std::string_view name,
                             const std::function<bool(const std::string&)>& skip) {
  const std::string file(name);
  const std::string prefix = "exec: \"" + file + "\"";
  const std::vector<std::string> exts = PathExts(env::Get("PATHEXT"));
  if (hasDirectory(file)) {
    for (const std::string& c : ProgramCandidates(file, exts)) {
      if (checkFile(c) != 0) continue;
      std::string found = ownSpelling(c);
      if (skip && skip(found)) continue;
      return {found, {}};
    }
    // Say why the name as given is no program: missing, a directory, or no program type.
    const int e = checkFile(file);
    return {{}, SysError(e == 0 ? EACCES : e, prefix)};
  }
  if (!file.empty()) {
    const std::string path = env::Get("PATH");
    size_t i = 0;
    while (i <= path.size()) {
      size_t j = path.find(kListSep, i);
      if (j == std::string::npos) j = path.size();
      std::string dir = path.substr(i, j - i);
      i = j + 1;
      // Relative entries (and "\x", "C:x") depend on the working directory, which must never
      // supply a program.
      if (!IsAbsWindows(dir)) continue;
      for (const std::string& c : ProgramCandidates(file, exts)) {
        std::string candidate = Join({dir, c});
        if (checkFile(candidate) != 0) continue;
        candidate = ownSpelling(candidate);
        if (skip && skip(candidate)) continue;
        return {candidate, {}};
      }
    }
  }
  return {{}, Error(prefix + ": executable file not found in $PATH", ENOENT)};
}

}  // namespace quorvex::pathx
