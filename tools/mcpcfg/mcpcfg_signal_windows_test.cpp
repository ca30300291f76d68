// quorvex-mcpcfg stopped by a console control event in the middle of rewriting a large file:
// whatever the moment, the file holds its old or its new content and no temporary file is left
// beside it. The tool runs in a process group of its own, so that CTRL_BREAK_EVENT reaches it
// and not this test.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "internal/base/testutil.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "tools/mcpcfg/big_config.h"

namespace {

using quorvex::testutil::ReadFile;
using quorvex::testutil::WriteFile;

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(quorvex::Widen(dir), ec))
    out.push_back(quorvex::Narrow(e.path().filename().wstring()));
  return out;
}

struct child {
  PROCESS_INFORMATION pi{};
  ~child() {
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
  }
  bool running() const { return WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
  DWORD finish() const {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    return code;
  }
};

// Starts the tool on file in a new process group, sharing this test's console.
bool start(const std::string& file, child& c) {
  std::wstring line =
      L"\"" + quorvex::Widen(QX_MCPCFG) + L"\" cursor \"" + quorvex::Widen(file) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  return quorvex::CreateProcessRetrying([&] {
           return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE,
                                 CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &si, &c.pi);
         }) != 0;
}

TEST(McpcfgConsoleEvents, StoppedAtAnyMomentLeavesOldOrNewContentAndNoTemporaryFile) {
  // A console control event goes only to processes attached to the sender's console; a test
  // runner with its output redirected may have none.
  // A control event reaches only processes attached to the sender's console; a runner that
  // redirects this test's output may have left it none.
  if (GetConsoleWindow() == nullptr) AllocConsole();
  quorvex::testutil::TempDir tmp;
  const std::string old = bigConfig();

  const std::string full = tmp.Join("full/mcp.json");
  WriteFile(full, old);
  auto t0 = std::chrono::steady_clock::now();
  {
    child c;
    ASSERT_TRUE(start(full, c)) << GetLastError();
    ASSERT_EQ(c.finish(), 0u);
  }
  auto runTime = std::chrono::steady_clock::now() - t0;
  const std::string fresh = ReadFile(full);
  ASSERT_NE(fresh, old);

  const std::string dir = tmp.Join("run");
  const std::string file = dir + "/mcp.json";
  constexpr int kSpread = 6;    // stops at evenly spread moments of a run
  constexpr int kInFlight = 6;  // stops while a temporary file is seen
  int seen = 0, stopped = 0;
  for (int round = 0; round < kSpread + kInFlight * 3 && (round < kSpread || seen < kInFlight);
       ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::filesystem::remove_all(quorvex::Widen(dir));
    WriteFile(file, old);
    child c;
    ASSERT_TRUE(start(file, c)) << GetLastError();
    if (round < kSpread) {
      std::this_thread::sleep_for(runTime * round / kSpread);
    } else {
      bool tempSeen = false;
      while (!tempSeen && c.running()) tempSeen = entries(dir).size() > 1;
      if (!tempSeen) continue;  // finished before we looked: no stop to check
      std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 8)));
      ++seen;
    }
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, c.pi.dwProcessId)) {
      const DWORD err = GetLastError();
      TerminateProcess(c.pi.hProcess, 1);
      c.finish();
      // Wine 8 refuses every console control event (ERROR_INVALID_HANDLE), with or without a
      // console; Windows delivers them.
      if (round == 0)
        GTEST_SKIP() << "console control events are not delivered here (error " << err << ")";
      FAIL() << "GenerateConsoleCtrlEvent failed: " << err;
    }
    const DWORD code = c.finish();
    // STATUS_CONTROL_C_EXIT is how the default handling ends a process on a control event.
    EXPECT_TRUE(code == 0 || code == STATUS_CONTROL_C_EXIT) << "exit code " << code;
    if (code != 0) ++stopped;
    std::string now = ReadFile(file);
    EXPECT_TRUE(now == old || now == fresh) << "partial content, " << now.size() << " bytes";
    EXPECT_EQ(entries(dir), std::vector<std::string>{"mcp.json"});
  }
  EXPECT_GE(seen, kInFlight) << "too few stops while a temporary file existed";
  EXPECT_GT(stopped, 0) << "no run was ended by the event";
}

}  // namespace
