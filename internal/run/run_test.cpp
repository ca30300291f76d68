#include "internal/run/run.h"

#include <gtest/gtest.h>
#include <string.h>

#include "internal/run/run_internal.h"
#include "internal/run/run_testing.h"

namespace quorvex::run {
namespace {

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ClipTest, Table) {
  const std::string e = "\u00e9";        // two bytes, one character
  const std::string cat = "\U0001F408";  // four bytes, one character
  const std::string ell = "\u2026", fffd = "\uFFFD";
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" \t\n ", ""},
      {"\n  exit code 1 \r\n", "exit code 1"},
      {"\u00a0\u3000 x y\u2009\u0085", "x y"},
      {"\xff \xa0", "\xff \xa0"},  // stray bytes are not white space
      {"\u00e9\u00a0", "\u00e9"},
      {repeat(e, 1200), repeat(e, 1200)},
      {"  " + repeat(e, 1200) + "\n", repeat(e, 1200)},
      {repeat(e, 1201), repeat(e, 1200) + ell},
      {repeat(cat, 1300), repeat(cat, 1200) + ell},
      {repeat("a", 1199) + "\xff", repeat("a", 1199) + "\xff"},  // short: bytes untouched
      {"\xff" + repeat(e, 1200), fffd + repeat(e, 1199) + ell},  // invalid byte counts once
      {"\xe2\x80" + repeat("b", 1200), fffd + fffd + repeat("b", 1198) + ell},
      {"\xed\xa0\x80" + repeat("c", 1200), fffd + fffd + fffd + repeat("c", 1197) + ell},
      {repeat("d", 1199) + cat + "z", repeat("d", 1199) + cat + ell},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(clip(cases[i].first), cases[i].second) << "case " << i;
  }
}

TEST(ShellOpenTargetTest, Table) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"shell:AppsFolder\\Claude", true},
      {"SHELL:AppsFolder\\X", true},
      {"https://example.com/x?y=1", true},
      {"cursor://anysphere.cursor-deeplink/mcp/install?name=x", true},
      {"1x://y", true},
      {"a+b-c.d://z", true},
      {"a b://c", false},
      {"://nothing", false},
      {"mailto:someone@example.com", false},
      {"/usr/bin/code", false},
      {"C:\\Program Files\\x.exe", false},
      {"h\u00e9://x", false},
      {"ht_tp://x", false},
  };
  for (const auto& [target, want] : cases) EXPECT_EQ(shellOpenTarget(target), want) << target;
}

TEST(ExitStatusTextTest, DecimalBelowSixteenBitsElseHex) {
  EXPECT_EQ(exitStatusText(1), "exit status 1");
  EXPECT_EQ(exitStatusText(65535), "exit status 65535");
  EXPECT_EQ(exitStatusText(65536), "exit status 0x10000");
  EXPECT_EQ(exitStatusText(0xC0000005u), "exit status 0xc0000005");
}

TEST(AlreadyPresentTest, MarkerWordsInAnyCase) {
  EXPECT_FALSE(AlreadyPresent(Error()));
  EXPECT_TRUE(AlreadyPresent(Error("Marketplace 'quorvex' is ALREADY installed")));
  EXPECT_TRUE(AlreadyPresent(Error("server Exists")));
  EXPECT_TRUE(AlreadyPresent(Error("DUPLICATE entry")));
  EXPECT_FALSE(AlreadyPresent(Error("exit status 1")));
  EXPECT_FALSE(AlreadyPresent(Error("")));
}

class RunTest : public RunFixture {};

TEST_F(RunTest, SuccessDropsOutput) {
  Script("ok", "echo noise; echo more >&2\n");
  EXPECT_TRUE(run::Run("ok", {"x"}).ok());
}

TEST_F(RunTest, FailureTextKeepsWriteOrderOfBothStreams) {
  Script("tool", "echo one; echo two >&2; echo three; printf 'four\\n\\n' >&2; exit 3\n");
  Error err = run::Run("tool", {"plugin", "marketplace", "add"});
  EXPECT_EQ(err.text(), "tool plugin marketplace add: exit status 3\none\ntwo\nthree\nfour");
  EXPECT_EQ(err.Cause().text(), "exit status 3");
}

TEST_F(RunTest, ArgumentsJoinedUnquotedAndProgramAsPassed) {
  const std::string full = Script("tool", "echo already there; exit 1\n");
  Error err = run::Run(full, {"a b", "", "c"});
  EXPECT_EQ(err.text(), full + " a b  c: exit status 1\nalready there");
  EXPECT_TRUE(AlreadyPresent(err));
  EXPECT_EQ(run::Run("tool", {}).text(), "tool : exit status 1\nalready there");
}

TEST_F(RunTest, LongOutputIsClipped) {
  Script("chatty",
         "i=0; while [ $i -lt 700 ]; do printf '\\303\\251\\303\\251'; i=$((i+1)); done; exit 2\n");
  Error err = run::Run("chatty", {});
  EXPECT_EQ(err.text(), "chatty : exit status 2\n" + repeat("\u00e9", 1200) + "\u2026");
}

TEST_F(RunTest, StartFailuresEndWithEmptyOutputPart) {
  Error missing = run::Run("nosuch-quorvex-tool", {"--version"});
  EXPECT_EQ(missing.text(),
            "nosuch-quorvex-tool --version: exec: \"nosuch-quorvex-tool\": executable file not "
            "found in $PATH\n");
  EXPECT_EQ(missing.Cause().text(),
            "exec: \"nosuch-quorvex-tool\": executable file not found in $PATH");

  // Found and executable, but the kernel refuses it: reported as a start error, never as a
  // child that ran and exited.
  const std::string garbage = bin_ + "/garbage";
  testutil::WriteFile(garbage, "\x01\x02 not a program\n", 0755);
  Error bad = run::Run("garbage", {});
  EXPECT_EQ(bad.text(), "garbage : fork/exec " + garbage + ": " + strerror(ENOEXEC) + "\n");
  EXPECT_TRUE(bad.Is(ENOEXEC));

  // A program given by path is not looked up; the system's refusal is the cause.
  const std::string nowhere = dir_.Join("nowhere/tool");
  EXPECT_EQ(run::Run(nowhere, {"-v"}).text(),
            nowhere + " -v: fork/exec " + nowhere + ": " + strerror(ENOENT) + "\n");
  const std::string data = dir_.Join("data.txt");
  testutil::WriteFile(data, "plain text", 0644);
  EXPECT_TRUE(run::Run(data, {}).Cause().Is(EACCES));

  const std::string orphan = Script("orphan", "");
  testutil::WriteFile(orphan, "#!/nonexistent/interpreter\n", 0755);
  EXPECT_TRUE(run::Run("orphan", {}).Is(ENOENT));
}

TEST_F(RunTest, SignalCauses) {
  Script("selfkill", "kill -$1 $$\nsleep 60\n");
  EXPECT_EQ(run::Run("selfkill", {"KILL"}).Cause().text(), "signal: killed");
  EXPECT_EQ(run::Run("selfkill", {"TERM"}).Cause().text(), "signal: terminated");
  EXPECT_EQ(run::Run("selfkill", {"HUP"}).Cause().text(), "signal: hangup");
  // What we ignore is not passed on: the child still dies of SIGPIPE and SIGINT.
  struct sigaction ign, old_pipe, old_int;
  memset(&ign, 0, sizeof ign);
  ign.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ign, &old_pipe);
  sigaction(SIGINT, &ign, &old_int);
  EXPECT_EQ(run::Run("selfkill", {"PIPE"}).Cause().text(), "signal: broken pipe");
  EXPECT_EQ(run::Run("selfkill", {"INT"}).Cause().text(), "signal: interrupt");
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
}

TEST_F(RunTest, OutputTrimsStdoutOnlyAndKeepsErrorUnwrapped) {
  Script("node", "echo 'not this' >&2; printf '  v20.11.1\\n'\n");
  Result<std::string> v = Output("node", {"--version"});
  EXPECT_TRUE(v.err.ok());
  EXPECT_EQ(v.value, "v20.11.1");

  Script("npm", "echo ' /partial '; echo oops >&2; exit 7\n");
  Result<std::string> bad = Output("npm", {"prefix", "-g"});
  EXPECT_EQ(bad.value, "/partial");
  EXPECT_EQ(bad.err.text(), "exit status 7");

  Result<std::string> missing = Output("nosuch-quorvex-tool", {});
  EXPECT_EQ(missing.err.text(),
            "exec: \"nosuch-quorvex-tool\": executable file not found in $PATH");
}

}  // namespace
}  // namespace quorvex::run
