// Hidden runs on Windows: .cmd scripts in a profile whose name means something to cmd.exe,
// what is refused before anything starts, exit codes, tool output in the OEM code page, and
// which of our handles a child gets.
#include <windows.h>

#include <gtest/gtest.h>

#include "internal/base/testutil_process.h"
#include "internal/base/utf.h"
#include "internal/base/win32.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"
#include "internal/run/run_testing.h"

namespace quorvex::run {
namespace {

using testutil::FakeAnswer;
using testutil::FakeTool;
using testutil::ReadLines;

class WindowsRunTest : public RunFixture {
 protected:
  std::string log_ = dir_.Join("calls.log");

  FakeTool Recording(FakeAnswer a = {}) {
    FakeTool t;
    t.log = log_;
    t.answers.push_back(std::move(a));
    return t;
  }
};

TEST_F(WindowsRunTest, CmdScriptInAHostileProfileGetsEveryArgumentWhole) {
  const std::string home = dir_.Join("Users\\A & B %PATH% ^!");
  const std::string npm_dir = home + "\\AppData\\Roaming\\npm";
  testutil::MakeDirs(npm_dir);
  FakeTool npm = Recording();
  npm.cmd = true;
  const std::string script = testutil::WriteFakeTool(npm_dir, "npm", npm);
  ASSERT_EQ(script, npm_dir + "\\npm.cmd");

  std::vector<std::string> args = {"install",
                                   "-g",
                                   "--prefix",
                                   home + "\\.local",
                                   "@anthropic-ai/claude-code",
                                   "a|b",
                                   "(x)",
                                   "<y>",
                                   "^!",
                                   "trailing\\",
                                   "%PATH%",
                                   "100%",
                                   "%%",
                                   "%cd:~,%"};
  // Wine's cmd.exe expands %NAME% again inside a script's %*, which Windows' does not; the
  // script's own path above still proves that cmd took none of it as a variable.
  if (testutil::UnderWine()) {
    std::erase_if(args, [](const std::string& a) { return a.find('%') != std::string::npos; });
  }
  Error err = run::Run(script, args);
  ASSERT_TRUE(err.ok()) << err.text();
  std::string want = "npm";
  for (const std::string& a : args) want += "\t" + a;
  EXPECT_EQ(ReadLines(log_), std::vector<std::string>{want});
}

TEST_F(WindowsRunTest, ArgumentsThatCannotBePassedAreRefusedBeforeAnythingStarts) {
  Fake("npx", Recording(), true);
  Fake("node", Recording());
  struct Case {
    std::string program, arg, cause;
  } cases[] = {
      {"npx", "two\nlines", "holds a line break"},
      {"npx", "cr\r", "holds a line break"},
      {"npx", "say \"hi\"", "holds a double quote"},
      {"npx", std::string("nul\0", 4), "holds a NUL character"},
      {"node", std::string("nul\0", 4), "holds a NUL character"},
  };
  for (const Case& c : cases) {
    Error err = run::Run(c.program, {"-y", c.arg});
    EXPECT_NE(err.Cause().text().find(c.cause), std::string::npos) << err.text();
    EXPECT_EQ(err.text().rfind(c.program + " -y ", 0), 0u) << err.text();
  }
  EXPECT_TRUE(ReadLines(log_).empty());
  // A quote is fine for a program that reads its own command line.
  EXPECT_TRUE(run::Run("node", {"-e", "console.log(\"hi\")"}).ok());
  EXPECT_EQ(ReadLines(log_), std::vector<std::string>{"node\t-e\tconsole.log(\"hi\")"});
}

TEST_F(WindowsRunTest, ExitCodesBeyondSixteenBitsReadInHex) {
  Fake("crash", Recording(FakeAnswer().Code(static_cast<int>(0xC0000005u))));
  EXPECT_EQ(run::Run("crash", {}).Cause().text(), "exit status 0xc0000005");
}

TEST_F(WindowsRunTest, OutputThatIsNotUtf8IsReadInTheOemCodePage) {
  // "Zoë" as a console tool prints it in code page 850 or 437.
  Fake("git", Recording(FakeAnswer().Out("Zo\x89 failed\n").Code(1)));
  const std::string text = run::Run("git", {}).text();
  EXPECT_TRUE(IsValidUtf8(text)) << text;
  if (GetOEMCP() == 437 || GetOEMCP() == 850) {
    EXPECT_EQ(text, "git : exit status 1\nZo\u00eb failed");
  }
  Fake("node", Recording(FakeAnswer().Out("v22.1.0 \u00e9\n")));
  EXPECT_EQ(Output("node", {}).value, "v22.1.0 \u00e9");  // valid UTF-8 stays as it is
}

TEST_F(WindowsRunTest, DetachedStartRunsFreeOfUs) {
  const std::string pid_file = dir_.Join("pid");
  FakeAnswer a;
  a.pid_file = pid_file;
  a.hang = true;
  Fake("app", Recording(a));
  ASSERT_TRUE(StartVisible("app", {"--open"}).ok());
  ASSERT_TRUE(Eventually([&] { return testutil::Exists(pid_file); }));
  const int pid = std::stoi(ReadLines(pid_file)[0]);
  EXPECT_TRUE(testutil::Running(pid));
  testutil::Kill(pid);
  EXPECT_TRUE(Eventually([&] { return !testutil::Running(pid); }));
}

// While one thread starts a child, the pipe another thread has just made for its own child is
// inheritable. Were it to leak into this child, the other child's reader would wait for this
// one to end as well (a hung check, a wizard that never finishes).
TEST_F(WindowsRunTest, AChildInheritsNoHandleButItsOwn) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, &sa, 0));
  UniqueHandle reader(r), writer(w);
  FakeAnswer a;
  a.hang = true;
  Fake("app", Recording(a));
  Cmd cmd = Command("app", {});
  cmd.out = cmd.err = Sink::kCapture;
  ASSERT_TRUE(cmd.Start().ok());

  writer.reset();  // now only a leaked copy in the child could keep the pipe open
  DWORD avail = 0;
  const BOOL open = PeekNamedPipe(reader.get(), nullptr, 0, nullptr, &avail, nullptr);
  const DWORD why = GetLastError();
  KillTree(cmd);
  (void)cmd.Wait();
  EXPECT_FALSE(open) << "the child holds a copy of the other pipe";
  EXPECT_EQ(why, static_cast<DWORD>(ERROR_BROKEN_PIPE));
}

}  // namespace
}  // namespace quorvex::run
