#include <windows.h>
// tlhelp32.h needs the declarations of windows.h first.
#include <tlhelp32.h>

#include <set>
#include <string>
#include <thread>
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

// Called once per top-level window; always goes on to the next one.
BOOL CALLBACK enumClose(HWND w, LPARAM pid) {
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if (owner != static_cast<DWORD>(pid)) return TRUE;
  if (!IsWindowVisible(w)) return TRUE;
  postClose(w);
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

void closeGUI(const std::vector<Spec>& entries) {
  std::set<std::string> names;
  for (const Spec& s : entries) {
    if (!s.WinExe.empty()) names.insert(lowerName(Widen(s.WinExe)));
  }
  if (names.empty()) return;
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (names.count(lowerName(entry.szExeFile)) == 0) continue;
    int pid = static_cast<int>(entry.th32ProcessID);
    if (isCLIShim(imagePath(pid))) continue;
    EnumWindows(enumClose, static_cast<LPARAM>(entry.th32ProcessID));
  }
  std::this_thread::sleep_for(kCloseWait);
}

}  // namespace quorvex::agents
