// qx-fake-tool.exe: the fake command-line tool of the Windows tests. Each copy reads what
// to do from the side file next to it (fake_tool.h); the tests write both.
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <string>
#include <vector>

#include "internal/base/fake_tool.h"
#include "internal/base/fake_tool_internal.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/run/cmdline.h"

namespace quorvex::testutil {
namespace {

constexpr wchar_t kSleeper[] = L"--qx-fake-sleeper";
constexpr DWORD kLong = 600 * 1000;

std::string selfPath() {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (n < self.size()) {
      self.resize(n);
      return Narrow(self);
    }
    self.resize(self.size() * 2);
  }
}

bool readWhole(const std::string& path, std::string* out) {
  UniqueHandle f(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, 0, nullptr));
  if (!f.valid()) return false;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n > 0) out->append(buf, n);
  return true;
}

void appendLine(const std::string& path, const std::string& line) {
  UniqueHandle f(CreateFileW(Widen(path).c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD n = 0;
  if (f.valid()) WriteFile(f.get(), line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
}

// Writes the text to path.tmp and renames it into place, so a reader sees all or nothing.
void writeAtomically(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    UniqueHandle f(CreateFileW(Widen(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD n = 0;
    if (!f.valid()) return;
    WriteFile(f.get(), text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  }
  MoveFileExW(Widen(tmp).c_str(), Widen(path).c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool applies(const FakeAnswer& a, const std::vector<std::string>& args) {
  for (const auto& [n, word] : a.arg_is) {
    if (n < 1 || static_cast<size_t>(n) > args.size() || args[n - 1] != word) return false;
  }
  for (const std::string& text : a.any_arg_has) {
    bool found = false;
    for (const std::string& arg : args) found = found || arg.find(text) != std::string::npos;
    if (!found) return false;
  }
  return true;
}

// "{N}rest" is argument N followed by rest.
std::string expandDir(const std::string& dir, const std::vector<std::string>& args) {
  if (dir.size() > 2 && dir[0] == '{') {
    const size_t close = dir.find('}');
    const int n = std::stoi(dir.substr(1, close - 1));
    if (n >= 1 && static_cast<size_t>(n) <= args.size()) return args[n - 1] + dir.substr(close + 1);
  }
  return dir;
}

// Starts the program with the command line on our own standard handles, made inheritable
// first (what we were given may have been opened for us alone). The caller closes both
// handles of *pi. False when it cannot be started.
bool startOnOurHandles(const std::string& program, std::wstring line, PROCESS_INFORMATION* pi) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError}) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) {
      SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
  }
  const std::wstring app = Widen(program);
  return CreateProcessRetrying([&] {
           return CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                 nullptr, nullptr, &si, pi);
         }) != 0;
}

// A copy of this program that only waits, holding the standard handles we were given (as a
// background job of a script would).
DWORD startSleeper(const std::string& self) {
  PROCESS_INFORMATION pi{};
  if (!startOnOurHandles(self, L"\"" + Widen(self) + L"\" " + kSleeper, &pi)) return 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
}

void print(int fd, const std::string& text) {
  HANDLE h = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD n = 0;
  if (h != nullptr && h != INVALID_HANDLE_VALUE) {
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  }
}

// Waits until the file exists, at most kFakeWait.
void waitFor(const std::string& file) {
  const std::wstring path = Widen(file);
  const ULONGLONG end = GetTickCount64() + std::chrono::milliseconds(kFakeWait).count();
  while (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < end) {
    Sleep(50);
  }
}

// Runs the program with the arguments on our own standard handles and gives its exit code,
// as a script's exec leaves the program's end to the script's caller.
int handOver(const std::string& program, const std::vector<std::string>& args) {
  Result<std::string> line = run::commandLine(program, args);
  if (line.err) {
    print(2, "qx-fake-tool: " + line.err.text() + "\n");
    return 123;
  }
  PROCESS_INFORMATION pi{};
  if (!startOnOurHandles(program, Widen(line.value), &pi)) {
    print(2, "qx-fake-tool: " + LastError("cannot start " + program).text() + "\n");
    return 124;
  }
  CloseHandle(pi.hThread);
  UniqueHandle child(pi.hProcess);
  DWORD code = 125;
  WaitForSingleObject(child.get(), INFINITE);
  GetExitCodeProcess(child.get(), &code);
  return static_cast<int>(code);
}

int run() {
  int argc = 0;
  wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (wargv == nullptr) return 120;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Narrow(wargv[i]));
  if (argc == 2 && std::wstring_view(wargv[1]) == kSleeper) {
    Sleep(kLong);
    return 0;
  }
  LocalFree(wargv);

  const std::string self = selfPath();
  std::string side, name;
  FakeTool tool;
  if (!readWhole(sideFile(self), &side) || !ParseFake(side, &name, &tool)) {
    print(2, "qx-fake-tool: cannot read " + sideFile(self) + "\n");
    return 121;
  }
  if (!tool.log.empty()) {
    std::string line = name;
    for (const std::string& a : args) line += "\t" + a;
    appendLine(tool.log, line + "\n");
  }
  for (const FakeAnswer& a : tool.answers) {
    if (!applies(a, args)) continue;
    if (!a.wait_for.empty()) waitFor(a.wait_for);
    for (const FakeInstall& i : a.installs)
      installFake(self, expandDir(i.dir, args), i.name, i.tool);
    if (!a.pid_file.empty()) writeAtomically(a.pid_file, std::to_string(GetCurrentProcessId()));
    if (!a.child_pid_file.empty())
      writeAtomically(a.child_pid_file, std::to_string(startSleeper(self)));
    for (const auto& [fd, text] : a.prints) print(fd, text);
    if (!a.run.empty()) return handOver(a.run, args);
    if (a.hang) Sleep(kLong);
    return a.code;
  }
  return 0;
}

}  // namespace
}  // namespace quorvex::testutil

int wmain() {
  try {
    return quorvex::testutil::run();
  } catch (...) {
    return 122;
  }
}
