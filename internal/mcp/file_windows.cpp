#include <windows.h>
// winioctl.h needs the declarations of windows.h first.
#include <winioctl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "internal/base/tempfiles.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/mcp/file.h"
#include "internal/mcp/file_windows.h"

namespace quorvex::mcp {

namespace winfile {
namespace {

std::atomic<std::chrono::milliseconds::rep> heldWaitMs{kHeldWait.count()};
std::atomic<ReplaceCall> replaceCall{nullptr};
std::atomic<MoveCall> moveCall{nullptr};

}  // namespace

bool heldForAMoment(DWORD code, DWORD attrs) {
  switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    // ReplaceFileW's word for a target it could not move aside; both files keep their names.
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
      return true;
    case ERROR_ACCESS_DENIED:
      // Also what a rename over a file held without delete sharing gives, and a file that
      // another program is deleting while it still has it open.
      return attrs == INVALID_FILE_ATTRIBUTES ||
             (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
    default:
      return false;
  }
}

AfterReplace afterReplace(DWORD code, bool targetThere, bool backupThere) {
  if (code == 0) return AfterReplace::kDone;
  if (targetThere) return AfterReplace::kFailed;
  return backupThere ? AfterReplace::kMend : AfterReplace::kFinish;
}

void SetHeldWaitForTest(std::chrono::milliseconds wait) {
  heldWaitMs = wait.count();
}

void SetCallsForTest(ReplaceCall replace, MoveCall move) {
  replaceCall = replace;
  moveCall = move;
}

}  // namespace winfile

namespace {

using Clock = std::chrono::steady_clock;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isSep(char c) {
  return c == '\\' || c == '/';
}

// The folder a path is in. A root keeps its separator ("C:\", "\"), and a drive-relative
// "C:name" is in "C:", so the result never silently names the working directory instead.
std::string dirOf(const std::string& path) {
  size_t sep = path.size();
  while (sep > 0 && !isSep(path[sep - 1])) --sep;
  if (sep == 0) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : ".";
  std::string dir = path.substr(0, sep - 1);
  if (dir.empty() || dir.ends_with(':')) dir = path.substr(0, sep);
  return dir;
}

std::string baseOf(const std::string& path) {
  size_t sep = path.size();
  while (sep > 0 && !isSep(path[sep - 1]) && !(sep == 2 && path[1] == ':')) --sep;
  return path.substr(sep);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  return dir.empty() || isSep(dir.back()) || dir.ends_with(':') ? dir + name : dir + "\\" + name;
}

DWORD attributesOf(const std::string& path) {
  return GetFileAttributesW(Widen(path).c_str());
}

bool isDir(const std::string& path) {
  DWORD a = attributesOf(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The head of a symbolic link's reparse data; the names follow in PathBuffer.
struct SymlinkReparse {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
  ULONG flags;
  WCHAR pathBuffer[1];
};
constexpr ULONG kSymlinkRelative = 1;

// Where the symbolic link at `link` points, as written in it (relative links unchanged);
// "" with no error when the path is a reparse point of another kind, which is then taken as
// the file itself.
Result<std::string> readLink(const std::string& link) {
  UniqueHandle h(CreateFileW(Widen(link).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                             OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valid()) return {{}, LastError("open " + link)};
  std::vector<unsigned char> buf(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  if (!DeviceIoControl(h.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buf.data(),
                       static_cast<DWORD>(buf.size()), &got, nullptr)) {
    return {{}, LastError("open " + link)};
  }
  const auto* r = reinterpret_cast<const SymlinkReparse*>(buf.data());
  if (got < sizeof(SymlinkReparse) || r->tag != IO_REPARSE_TAG_SYMLINK) return {};
  const size_t names = offsetof(SymlinkReparse, pathBuffer);
  auto name = [&](USHORT offset, USHORT length) -> std::wstring_view {
    if (names + offset + length > got) return {};
    return {reinterpret_cast<const wchar_t*>(buf.data() + names + offset),
            length / sizeof(wchar_t)};
  };
  std::wstring target(name(r->printOffset, r->printLength));
  if (target.empty()) {
    // The system's own form: "\??\C:\x" or "\??\UNC\server\share\x".
    target = name(r->substituteOffset, r->substituteLength);
    if (target.starts_with(L"\\??\\UNC\\")) {
      target = L"\\\\" + target.substr(8);
    } else if (target.starts_with(L"\\??\\")) {
      target = target.substr(4);
    }
  }
  if (target.empty()) return {{}, Win32Error(ERROR_CANT_RESOLVE_FILENAME, "open " + link)};
  std::string out = Narrow(target);
  if ((r->flags & kSymlinkRelative) != 0) out = joinPath(dirOf(link), out);
  return {out, {}};
}

// The file a chain of symbolic links ends at (the path itself when it is no link). A link
// to a missing file gives that missing file, which is then created.
Result<std::string> resolveLinks(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    DWORD a = attributesOf(target);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
      return {target, {}};
    auto [next, err] = readLink(target);
    if (err) return {{}, err};
    if (next.empty()) return {target, {}};
    target = next;
  }
  return {{}, Win32Error(ERROR_CANT_RESOLVE_FILENAME, "open " + path)};
}

// How many characters of a path its volume takes ("C:", "\\server\share"); those are never
// created.
size_t volumeLength(const std::string& p) {
  if (p.size() >= 2 && p[1] == ':') return 2;
  if (p.size() >= 2 && isSep(p[0]) && isSep(p[1])) {
    size_t i = 2;
    for (int part = 0; part < 2; ++part) {
      while (i < p.size() && !isSep(p[i])) ++i;
      if (part == 0 && i < p.size()) ++i;
    }
    return i;
  }
  return 0;
}

Error writeAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
    DWORD wrote = 0;
    if (!WriteFile(h, data.data(), chunk, &wrote, nullptr)) return LastError();
    data.remove_prefix(wrote);
  }
  return Error();
}

// A name for a file of ours beside the target ("tmp" for the new content, "old" for the old
// one moved aside) that no other writer picks at the same moment: the process id tells
// processes apart, the counter calls within one process.
std::string tempName(const std::string& target, const char* kind) {
  static std::atomic<unsigned> counter{0};
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return joinPath(dirOf(target), "." + baseOf(target) + "." + kind + "-" +
                                     std::to_string(GetCurrentProcessId()) + "-" +
                                     std::to_string(counter++) + "-" +
                                     std::to_string(now.QuadPart % 1000000));
}

// The temporary file: created exclusively, removed unless Keep() was called, and entered in
// the process's registry of temporary files while it exists under its own name.
class TempFile {
 public:
  TempFile() = default;
  ~TempFile() {
    handle.reset();
    if (!path.empty() && !kept_) DeleteFileW(Widen(path).c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  Error Create(const std::string& target) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = tempName(target, "tmp");
      if (Error err = entry_.Begin(name); err) return err;
      // Shared for deletion so that the registry can remove it while it is open.
      handle.reset(CreateFileW(Widen(name).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
      DWORD code = GetLastError();
      entry_.Created();
      if (handle.valid()) {
        path = name;
        return Error();
      }
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return Win32Error(code);
    }
    return Win32Error(ERROR_FILE_EXISTS);
  }
  void Keep() {
    kept_ = true;
    entry_.Release();
  }
  // Around putting the file in the target's place: an exit meanwhile waits rather than
  // removing what may be the one copy of the new content.
  void Moving() { entry_.Moving(); }
  void Settled() { entry_.Settled(); }

  UniqueHandle handle;
  std::string path;

 private:
  tempfiles::Entry entry_;  // released after the file is gone (members end in reverse)
  bool kept_ = false;
};

// The absolute form of a path; the path itself when the system cannot tell it.
std::wstring fullPath(const std::string& path) {
  std::wstring w = Widen(path);
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return w;
  full.resize(n);
  return full;
}

// The attributes that describe the file rather than its content, which the new content keeps.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Not every ReplaceFileW carries the attributes over, and a rename never does; where they
// are already right this changes nothing.
void keepAttributes(const std::wstring& path, DWORD oldAttrs) {
  DWORD now = GetFileAttributesW(path.c_str());
  if (now != INVALID_FILE_ATTRIBUTES && (now & kKeptAttributes) != (oldAttrs & kKeptAttributes)) {
    SetFileAttributesW(path.c_str(), (now & ~kKeptAttributes) | (oldAttrs & kKeptAttributes));
  }
}

bool exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The system calls that put content in place, or the tests' stand-ins; 0 or the error.
DWORD replaceNow(const std::wstring& target, const std::wstring& from, const std::wstring& backup) {
  winfile::ReplaceCall call = winfile::replaceCall.load();
  const BOOL ok = call != nullptr ? call(target.c_str(), from.c_str(), backup.c_str())
                                  : ReplaceFileW(target.c_str(), from.c_str(), backup.c_str(),
                                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
  return ok ? 0 : GetLastError();
}
DWORD moveNow(const std::wstring& from, const std::wstring& to) {
  winfile::MoveCall call = winfile::moveCall.load();
  const BOOL ok = call != nullptr ? call(from.c_str(), to.c_str())
                                  : MoveFileExW(from.c_str(), to.c_str(),
                                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  return ok ? 0 : GetLastError();
}

Clock::time_point heldDeadline() {
  return Clock::now() + std::chrono::milliseconds(winfile::heldWaitMs.load());
}

// Runs `step` (0 or a Win32 error) until it succeeds, fails in a way that waiting does not
// mend, or the deadline has passed, pausing a little longer each time; 0 or the last error.
// `attrs` are the attributes of the file the step works on.
template <typename Step>
DWORD untilLetGo(Step step, DWORD attrs, Clock::time_point deadline) {
  std::chrono::milliseconds pause(10);
  for (;;) {
    const DWORD code = step();
    const Clock::time_point now = Clock::now();
    if (code == 0 || !winfile::heldForAMoment(code, attrs) || now >= deadline) return code;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(250));
  }
}

// Puts the temporary file in the target's place. ReplaceFileW keeps what belongs to the
// target rather than to its content (access lists, attributes, creation time); a target
// that did not exist is simply renamed to. Full paths: some implementations of ReplaceFileW
// (Wine's) refuse a bare file name.
//
// The old content is moved aside under a name of ours rather than one the system picks, so
// that a replacement that stops half-way leaves it where it can be found. From there on a
// content is removed only once the other one has the target's name: whatever fails, the
// path holds the old or the new content, or both files are kept and named in the error.
Error moveIntoPlace(TempFile& tmp, const std::string& target, DWORD oldAttrs,
                    Clock::time_point deadline) {
  const std::wstring from = fullPath(tmp.path), to = fullPath(target);
  auto move = [](const std::wstring& a, const std::wstring& b, DWORD attrs) {
    return untilLetGo([&] { return moveNow(a, b); }, attrs, heldDeadline());
  };
  if (oldAttrs == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = untilLetGo([&] { return moveNow(from, to); }, oldAttrs, deadline);
    return code == 0 ? Error() : Win32Error(code);
  }
  const std::string backupName = tempName(target, "old");
  const std::wstring backup = fullPath(backupName);
  auto dropBackup = [&] {
    // Only the old content, which the caller meant to replace; left behind it costs a stray
    // file, never data.
    untilLetGo([&] { return DeleteFileW(backup.c_str()) ? DWORD{0} : GetLastError(); },
               FILE_ATTRIBUTE_NORMAL, heldDeadline());
  };
  const DWORD code = untilLetGo([&] { return replaceNow(to, from, backup); }, oldAttrs, deadline);
  switch (winfile::afterReplace(code, exists(to), exists(backup))) {
    case winfile::AfterReplace::kDone: {
      // The target holds the new content, so the old one aside is a file of ours that an exit
      // may remove too (entered only now: before, it may be the one copy of the old content).
      tempfiles::Entry aside;
      if (aside.Begin(backupName).ok()) aside.Created();
      keepAttributes(to, oldAttrs);
      dropBackup();
      return Error();
    }
    case winfile::AfterReplace::kFailed:
      return Win32Error(code);
    case winfile::AfterReplace::kFinish:
      if (const DWORD moved = move(from, to, INVALID_FILE_ATTRIBUTES); moved != 0) {
        tmp.Keep();
        return Error::Wrap("the new content is kept in " + tmp.path, Win32Error(moved));
      }
      keepAttributes(to, oldAttrs);
      return Error();
    case winfile::AfterReplace::kMend:
      break;
  }
  const DWORD moved = move(from, to, INVALID_FILE_ATTRIBUTES);
  if (moved == 0) {
    keepAttributes(to, oldAttrs);
    dropBackup();
    return Error();
  }
  // The old content goes back; the temporary file then goes as after any failed write.
  const DWORD back = move(backup, to, INVALID_FILE_ATTRIBUTES);
  if (back == 0) return Win32Error(moved);
  tmp.Keep();
  return Error::Wrap(
      "the former content is kept in " + backupName + " and the new content in " + tmp.path,
      Win32Error(back));
}

}  // namespace

FileContent readWhole(const std::string& path) {
  FileContent out;
  UniqueHandle h(CreateFileW(Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
      out.missing = true;
    } else if (code == ERROR_ACCESS_DENIED && isDir(path)) {
      // Windows refuses to open a folder as a file; say what is in the way.
      out.err = SysError(EISDIR, "read " + path);
    } else {
      out.err = Win32Error(code, "open " + path);
    }
    return out;
  }
  LARGE_INTEGER size;
  if (GetFileSizeEx(h.get(), &size) && size.QuadPart > 0) {
    out.data.reserve(static_cast<size_t>(size.QuadPart));
  }
  std::vector<char> buf(65536);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h.get(), buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr)) {
      out.data.clear();
      out.err = LastError("read " + path);
      break;
    }
    if (got == 0) break;
    out.data.append(buf.data(), got);
  }
  return out;
}

Error makeDirs(const std::string& dir) {
  if (dir.empty() || isDir(dir)) return Error();
  for (size_t end = volumeLength(dir) + 1; end <= dir.size(); ++end) {
    if (end < dir.size() && !isSep(dir[end])) continue;
    std::string prefix = dir.substr(0, end);
    if (isSep(prefix.back()) || isDir(prefix)) continue;
    if (CreateDirectoryW(Widen(prefix).c_str(), nullptr)) continue;
    DWORD code = GetLastError();
    if (code == ERROR_ALREADY_EXISTS) {
      if (isDir(prefix)) continue;
      code = ERROR_DIRECTORY;  // a file is where a folder has to go
    }
    return Win32Error(code, "mkdir " + prefix);
  }
  return Error();
}

Error replaceFile(const std::string& path, std::string_view data) {
  const Clock::time_point deadline = heldDeadline();
  auto [target, err] = resolveLinks(path);
  if (err) return err;
  if (err = makeDirs(dirOf(target)); err) return err;

  DWORD attrs = attributesOf(target);
  if (attrs != INVALID_FILE_ATTRIBUTES) {
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) return SysError(EISDIR, "open " + target);
    // Replacing a read-only file by renaming over it would quietly defeat its state.
    if ((attrs & FILE_ATTRIBUTE_READONLY) != 0) {
      return Win32Error(ERROR_ACCESS_DENIED, "open " + target);
    }
    // The system knows about access lists and about other programs holding the file open:
    // ask it whether we may write the file and put another in its place, before anything is
    // created (a failed ReplaceFileW may leave files of its own behind).
    // Another program may hold it for a moment: that is waited for (up to the deadline).
    const std::wstring wide = Widen(target);
    const DWORD code = untilLetGo(
        [&] {
          UniqueHandle probe(CreateFileW(wide.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
          return probe.valid() ? DWORD{0} : GetLastError();
        },
        attrs, deadline);
    if (code != 0) return Win32Error(code, "open " + target);
  }

  std::string context = "write " + target;
  TempFile tmp;
  if (err = tmp.Create(target); err) return Error::Wrap(context, err);
  if (err = writeAll(tmp.handle.get(), data); err) return Error::Wrap(context, err);
  if (!FlushFileBuffers(tmp.handle.get())) return LastError(context);
  if (!CloseHandle(tmp.handle.release())) return LastError(context);
  tmp.Moving();
  err = moveIntoPlace(tmp, target, attrs, deadline);
  tmp.Settled();
  if (err) return Error::Wrap(context, err);
  tmp.Keep();
  return Error();
}

}  // namespace quorvex::mcp
