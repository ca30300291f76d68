#include <windows.h>
// tlhelp32.h needs the declarations of windows.h first.
#include <tlhelp32.h>

#include <set>
#include <string>
#include <vector>

#include "internal/agents/agents.h"
#include "internal/agents/close.h"
#include "internal/agents/close_internal.h"
#include "internal/agents/paths.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"

namespace quorvex::agents {
namespace {

// Executable names compare the way Windows compares file names: without regard to case,
// beyond ASCII too.
std::string lowerName(std::wstring name) {
  if (!name.empty()) CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
  return Narrow(name);
}

// What the title bar's close button sends; the result is not checked.
void postClose(HWND w) {
  PostMessageW(w, WM_CLOSE, 0, 0);
}

// One process's walk over the top-level windows: its id and how many were asked.
struct walk {
  DWORD pid;
  int asked = 0;
};

// Called once per top-level window; always goes on to the next one.
BOOL CALLBACK enumClose(HWND w, LPARAM arg) {
  auto* p = reinterpret_cast<walk*>(arg);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if (owner != p->pid) return TRUE;
  if (!IsWindowVisible(w)) return TRUE;
  postClose(w);
  ++p->asked;
  return TRUE;
}

}  // namespace

std::string imagePath(int pid) {
  UniqueHandle process(
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid)));
  if (!process.valid()) return "";
  wchar_t buf[MAX_PATH];
  DWORD size = MAX_PATH;
  if (!QueryFullProcessImageNameW(process.get(), 0, buf, &size)) return "";
  return Narrow(std::wstring_view(buf, size));
}

Closed closeGUI(const std::vector<Spec>& entries, CloseWait wait, std::chrono::milliseconds limit) {
  std::set<std::string> names;
  for (const Spec& s : entries) {
    if (!s.WinExe.empty()) names.insert(lowerName(Widen(s.WinExe)));
  }
  if (names.empty()) return {};
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return {};
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  std::vector<UniqueHandle> asked;  // the processes with a window asked to close
  int count = 0;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (names.count(lowerName(entry.szExeFile)) == 0) continue;
    int pid = static_cast<int>(entry.th32ProcessID);
    if (isCLIShim(imagePath(pid))) continue;
    walk w{entry.th32ProcessID};
    EnumWindows(enumClose, reinterpret_cast<LPARAM>(&w));
    if (w.asked == 0) continue;
    count += w.asked;
    // A process that cannot be watched counts as gone: the wait is only a courtesy.
    UniqueHandle h(OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID));
    if (h.valid()) asked.push_back(std::move(h));
  }
  return waitAfterAsking(count, wait, limit, [&] {
    for (const UniqueHandle& h : asked) {
      if (WaitForSingleObject(h.get(), 0) == WAIT_TIMEOUT) return false;
    }
    return true;
  });
}

}  // namespace quorvex::agents
