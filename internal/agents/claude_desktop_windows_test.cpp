// Claude Desktop's server entry on Windows, written by the wizard and then started the way
// Claude Desktop (a Node-based app) starts it: libuv quotes each argument and hands the line
// to CreateProcessW with cmd.exe, which parses it again.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "internal/agents/actions.h"
#include "internal/agents/desktop_entry.h"
#include "internal/base/fake_tool.h"
#include "internal/base/testutil.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// One argument as libuv's quote_cmd_arg writes it into a command line.
std::wstring libuvQuote(const std::wstring& arg) {
  if (arg.empty()) return L"\"\"";
  if (arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  if (arg.find_first_of(L"\"\\") == std::wstring::npos) return L"\"" + arg + L"\"";
  // Backslashes are doubled only before a quote and before the closing quote.
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

// What a Node-based app gets from the server it starts for the entry: the first line the
// server writes after an initialize request, or "" when none comes within the deadline.
// Everything started is ended through a job object.
std::string startAsNodeApps(const std::string& command, const std::vector<std::string>& args) {
  std::wstring line = libuvQuote(Widen(command));
  for (const std::string& a : args) line += L" " + libuvQuote(Widen(a));
  // libuv looks the program up itself; cmd is the system's.
  wchar_t sys[MAX_PATH];
  const UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  const std::wstring app = std::wstring(sys, n) + L"\\" + Widen(command) + L".exe";

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_r, in_w, out_r, out_w;
  if (!CreatePipe(&in_r, &in_w, &inherit, 0) || !CreatePipe(&out_r, &out_w, &inherit, 0)) {
    ADD_FAILURE() << "pipes";
    return "";
  }
  UniqueHandle child_in(in_r), to_server(in_w), from_server(out_r), child_out(out_w);
  SetHandleInformation(to_server.get(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(from_server.get(), HANDLE_FLAG_INHERIT, 0);
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
  limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limit, sizeof limit);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = child_in.get();
  si.hStdOutput = child_out.get();
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessRetrying([&] {
        return CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE,
                              CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
      })) {
    ADD_FAILURE() << LastError("start " + Narrow(line)).text();
    return "";
  }
  UniqueHandle process(pi.hProcess), thread(pi.hThread);
  AssignProcessToJobObject(job.get(), process.get());
  ResumeThread(thread.get());
  child_in.reset();
  child_out.reset();

  const std::string hello =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)"
      R"("2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
      "\n";
  DWORD wrote = 0;
  WriteFile(to_server.get(), hello.data(), static_cast<DWORD>(hello.size()), &wrote, nullptr);
  auto first = std::async(std::launch::async, [h = from_server.get()] {
    std::string got;
    char c;
    DWORD r = 0;
    while (ReadFile(h, &c, 1, &r, nullptr) && r == 1 && c != '\n') got += c;
    return got;
  });
  std::string answer;
  if (first.wait_for(60s) == std::future_status::ready) answer = first.get();
  // Ends cmd, npx and the server, which also ends a read still waiting.
  TerminateJobObject(job.get(), 1);
  if (first.valid()) first.wait();
  return answer;
}

class DesktopEntryStart : public ::testing::Test, public testutil::FakeMachine {
 protected:
  void SetUp() override {
    MakeProfileDirs();
    env().Set("QX_FAKE_MCP", "good");
    // Windows' own PATHEXT is upper case; Wine's is not.
    env().Set("PATHEXT", ".COM;.EXE;.BAT;.CMD");
    testutil::MakeDirs(Local("Packages/Claude_pzs8sxrjxfjjc"));
  }
  // An npx in `dir` that, started as the apps start it, becomes the stand-in server.
  void Npx(const std::string& dir) {
    testutil::FakeTool npx;
    npx.answers.push_back(
        testutil::FakeAnswer::When(1, "-y").Arg(2, "@quorvex/mcp-server").Run(QX_FAKE_MCP_SERVER));
    npx.cmd = true;
    testutil::WriteFakeTool(dir, "npx", npx);
  }
  // The wizard writes the entry; gives the entry as written.
  nlohmann::json Configure() {
    pathx::Refresh();
    EXPECT_TRUE(configureClaudeDesktop([this](const std::string& l) { progress_.push_back(l); }));
    return nlohmann::json::parse(testutil::ReadFile(Local(
        "Packages/Claude_pzs8sxrjxfjjc/LocalCache/Roaming/Claude/claude_desktop_config.json")))
        ["mcpServers"]["quorvex"];
  }
  Lines progress_;
};

TEST_F(DesktopEntryStart, NodeInProgramFilesX86) {
  // Where the 32-bit Node.js installer puts it, and the only npx there is.
  const std::string x86 = Join("Program Files (x86)");
  env().Set("ProgramFiles(x86)", x86);
  Npx(x86 + "\\nodejs");

  const nlohmann::json entry = Configure();
  ASSERT_EQ(entry["command"], "cmd");
  const std::vector<std::string> args = entry["args"];
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0], "/c");
  EXPECT_TRUE(args[1].ends_with("\\nodejs\\npx.cmd")) << args[1];
  EXPECT_EQ(args[1].find_first_of("&<>()@^|"), std::string::npos) << args[1];
  EXPECT_EQ(progress_, Lines{"Configuring Claude Desktop chat…"});

  const std::string answer = startAsNodeApps("cmd", args);
  EXPECT_NE(answer.find("\"Quorvex MCP\""), std::string::npos) << "answer: " << answer;
}

TEST_F(DesktopEntryStart, PathsCmdReadsWholeStayAsTheyAre) {
  const std::string pf = Join("Program Files");
  Npx(pf + "\\nodejs");
  env().Set("ProgramFiles", pf);
  const nlohmann::json entry = Configure();
  EXPECT_EQ(entry["args"][1], pf + "\\nodejs\\npx.cmd");
  EXPECT_NE(startAsNodeApps("cmd", entry["args"]).find("\"Quorvex MCP\""), std::string::npos);
}

TEST(DesktopEntryWindows, PathWithoutAShortFormIsKeptAndSaidSo) {
  testutil::TempDir dir;
  // "A&B" is a valid 8.3 name: its short form keeps the "&".
  const std::string npx = dir.Join("A&B\\npx.cmd");
  testutil::WriteFile(npx, "@echo off\n");
  ServerCommand e = claudeDesktopEntry(npx);
  EXPECT_EQ(e.args, (std::vector<std::string>{"/c", npx, "-y", "@quorvex/mcp-server"}));
  EXPECT_EQ(e.warning,
            "the path of npx holds a character cmd misreads (&<>()@^|) and has no short form "
            "without one: Claude Desktop may not start the server");
  // A path that is not there has no short form either.
  EXPECT_FALSE(claudeDesktopEntry("C:\\nowhere (x86)\\npx.cmd").warning.empty());
  EXPECT_TRUE(claudeDesktopEntry("C:\\Program Files\\nodejs\\npx.cmd").warning.empty());
}

}  // namespace
}  // namespace quorvex::agents
