// Asking applications to quit, with real Win32 windows: a small client with a shown and a
// hidden window, and a copy of the system's Notepad named like VS Code. Both need a desktop
// that can show windows (under Wine: an X display), and skip without one.
#include <windows.h>
// tlhelp32.h needs the declarations of windows.h first.
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "internal/agents/agents.h"
#include "internal/agents/close.h"
#include "internal/agents/close_internal.h"
#include "internal/base/testutil.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"

namespace quorvex::agents {
namespace {

using namespace std::chrono_literals;

// A name no real application carries, so the test never closes anything of the developer's.
constexpr const char* kProc = "qxclosetest.exe";

std::string modulePath() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  return Narrow(std::wstring_view(buf, n));
}

std::string dirOf(const std::string& path) {
  return path.substr(0, path.find_last_of("\\/"));
}

bool copyFile(const std::string& from, const std::string& to) {
  testutil::MakeDirs(dirOf(to));
  return CopyFileW(Widen(from).c_str(), Widen(to).c_str(), FALSE) != 0;
}

// Whether this desktop can make windows at all (Wine without an X display cannot).
bool canMakeWindows() {
  HWND w = CreateWindowExW(0, L"STATIC", L"probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  if (w == nullptr) return false;
  DestroyWindow(w);
  return true;
}

// Whether a process with this executable name runs already (one of the developer's own).
bool running(const std::wstring& exe) {
  UniqueHandle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(snap.get(), &e); more; more = Process32NextW(snap.get(), &e)) {
    if (lstrcmpiW(e.szExeFile, exe.c_str()) == 0) return true;
  }
  return false;
}

// A started program, ended if the test leaves it running.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv) {
    std::wstring line;
    for (const std::string& a : argv) line += L"\"" + Widen(a) + L"\" ";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const std::wstring app = Widen(argv[0]);
    if (CreateProcessRetrying([&] {
          return CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, &si, &pi);
        })) {
      process_.reset(pi.hProcess);
      CloseHandle(pi.hThread);
      pid_ = pi.dwProcessId;
    }
  }
  ~Child() {
    if (process_.valid() && !ExitsWithin(0ms)) {
      TerminateProcess(process_.get(), 1);
      WaitForSingleObject(process_.get(), 10000);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  DWORD pid() const { return pid_; }
  bool started() const { return process_.valid(); }
  bool ExitsWithin(std::chrono::milliseconds limit) {
    return WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  }
  DWORD exitCode() {
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
  }

 private:
  UniqueHandle process_;
  DWORD pid_ = 0;
};

// Waits up to 30 s (a loaded machine starts programs slowly) for `done`, while the child runs.
template <typename Done>
bool WaitWhileRunning(Child& c, Done done) {
  for (int i = 0; i < 1500; ++i) {
    if (done()) return true;
    if (c.ExitsWithin(20ms)) return false;
  }
  return false;
}

BOOL CALLBACK findVisible(HWND w, LPARAM arg) {
  auto* want = reinterpret_cast<std::pair<DWORD, bool>*>(arg);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == want->first && IsWindowVisible(w)) want->second = true;
  return TRUE;
}

bool hasVisibleWindow(DWORD pid) {
  std::pair<DWORD, bool> want{pid, false};
  EnumWindows(findVisible, reinterpret_cast<LPARAM>(&want));
  return want.second;
}

TEST(CloseWindows, ImagePath) {
  EXPECT_EQ(imagePath(static_cast<int>(GetCurrentProcessId())), modulePath());
  EXPECT_EQ(imagePath(-1), "");
}

TEST(CloseWindows, OnlyVisibleWindowsOfMatchingProcessesAreAsked) {
  if (!canMakeWindows()) GTEST_SKIP() << "this desktop cannot show windows (no X display?)";
  testutil::TempDir tmp;
  std::string client = dirOf(modulePath()) + "\\close_test_client.exe";
  // The app, and a command-line launcher of the same name under .local\bin.
  std::string app = tmp.Join(std::string("app/") + kProc);
  std::string shim = tmp.Join(std::string("home/.local/bin/") + kProc);
  ASSERT_TRUE(copyFile(client, app)) << client;
  ASSERT_TRUE(copyFile(client, shim));

  Child appProc({app, tmp.Join("app.ready"), tmp.Join("app.log")});
  Child shimProc({shim, tmp.Join("shim.ready"), tmp.Join("shim.log")});
  ASSERT_TRUE(appProc.started() && shimProc.started());
  ASSERT_TRUE(WaitWhileRunning(appProc, [&] { return testutil::Exists(tmp.Join("app.ready")); }))
      << "the client showed no window; exit code " << appProc.exitCode();
  ASSERT_TRUE(WaitWhileRunning(shimProc, [&] { return testutil::Exists(tmp.Join("shim.ready")); }));

  Spec s;
  s.ID = "test";
  s.WinExe = "QXCloseTest.EXE";  // matched without regard to letter case
  closeGUI({s});

  EXPECT_TRUE(appProc.ExitsWithin(30s)) << "the app ignored or never got the close request";
  EXPECT_EQ(testutil::ReadLines(tmp.Join("app.log")), std::vector<std::string>{"visible"});
  EXPECT_FALSE(shimProc.ExitsWithin(0ms)) << "a launcher must be left alone";
  EXPECT_TRUE(testutil::ReadLines(tmp.Join("shim.log")).empty());
}

// The unattended run's wait ends when the app it asked has gone, however long it may wait.
TEST(CloseWindows, TheUnattendedWaitEndsWhenTheAskedAppIsGone) {
  if (!canMakeWindows()) GTEST_SKIP() << "this desktop cannot show windows (no X display?)";
  testutil::TempDir tmp;
  std::string app = tmp.Join(std::string("app/") + kProc);
  ASSERT_TRUE(copyFile(dirOf(modulePath()) + "\\close_test_client.exe", app));
  Child appProc({app, tmp.Join("app.ready"), tmp.Join("app.log")});
  ASSERT_TRUE(appProc.started());
  ASSERT_TRUE(WaitWhileRunning(appProc, [&] { return testutil::Exists(tmp.Join("app.ready")); }))
      << "the client showed no window; exit code " << appProc.exitCode();

  Spec s;
  s.ID = "test";
  s.WinExe = kProc;
  constexpr auto kLimit = std::chrono::minutes(10);
  const Closed c = closeGUI({s}, CloseWait::kUntilGone, kLimit);

  EXPECT_EQ(c.windows, 1);
  EXPECT_TRUE(c.gone) << describe(c);
  EXPECT_LT(c.waited, kLimit);
  EXPECT_TRUE(appProc.ExitsWithin(0ms)) << "the call returned while the app still ran";
}

TEST(CloseWindows, NotepadNamedCodeIsAskedToQuit) {
  if (!canMakeWindows()) GTEST_SKIP() << "this desktop cannot show windows (no X display?)";
  if (running(L"code.exe")) GTEST_SKIP() << "a code.exe runs here already; it is not ours to close";
  wchar_t sys[MAX_PATH];
  UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  testutil::TempDir tmp;
  std::string code = tmp.Join("code.exe");
  ASSERT_TRUE(copyFile(Narrow(std::wstring_view(sys, n)) + "\\notepad.exe", code));

  Child notepad({code});
  ASSERT_TRUE(notepad.started());
  ASSERT_TRUE(WaitWhileRunning(notepad, [&] { return hasVisibleWindow(notepad.pid()); }))
      << "notepad showed no window";
  Close({"vscode"});
  EXPECT_TRUE(notepad.ExitsWithin(30s)) << "notepad did not quit when asked";
}

}  // namespace
}  // namespace quorvex::agents
