/*
 * Checks the text helpers against tables and then the runner itself against fake tools written
 * into a bin directory that leads PATH. The tables fix how output is trimmed and cut, which
 * targets count as shell links, how exit codes read and which messages mean a thing is already
 * there. The later tests run a fake tool with a scripted answer and compare the whole error text,
 * so the layout "command line: cause, newline, output" is pinned down to its spaces and line
 * breaks.
 */
#include "internal/run/run.h"

#include <gtest/gtest.h>
#include <string.h>

#include "internal/run/run_internal.h"
#include "internal/run/run_testing.h"

namespace quorvex::run {
namespace {

// n counts copies, not bytes: repeat(e, 1200) on a two-byte character gives 2400 bytes.
std::string repeat(std::string_view s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// White space, Unicode kinds included, is trimmed first, and the limit of 1200 then counts
// characters, so 1200 two-byte characters pass whole and one more brings the ellipsis. Invalid
// bytes are replaced only when the text is cut, one U+FFFD per byte: two stray bytes and 1200 b's
// make 1202 units, which leaves 2 + 1198 and the ellipsis.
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

// Accepted are "shell:" in any case, or a non-empty run of ASCII letters, digits, '+', '-' and '.'
// before "://". A leading digit passes, while a space, an underscore or a non-ASCII letter does
// not; "mailto:" fails for want of the slashes.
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

// The switch to hex lies between 65535 (0xffff) and 65536, which keeps small tool codes familiar
// and makes NTSTATUS values recognisable.
TEST(ExitStatusTextTest, DecimalBelowSixteenBitsElseHex) {
  EXPECT_EQ(exitStatusText(1), "exit status 1");
  EXPECT_EQ(exitStatusText(65535), "exit status 65535");
  EXPECT_EQ(exitStatusText(65536), "exit status 0x10000");
  EXPECT_EQ(exitStatusText(0xC0000005u), "exit status 0xc0000005");
}

// An Error that holds no failure must answer false, as must one with empty text.
TEST(AlreadyPresentTest, MarkerWordsInAnyCase) {
  EXPECT_FALSE(AlreadyPresent(Error()));
  EXPECT_TRUE(AlreadyPresent(Error("Marketplace 'quorvex' is ALREADY installed")));
  EXPECT_TRUE(AlreadyPresent(Error("server Exists")));
  EXPECT_TRUE(AlreadyPresent(Error("DUPLICATE entry")));
  EXPECT_FALSE(AlreadyPresent(Error("exit status 1")));
  EXPECT_FALSE(AlreadyPresent(Error("")));
}

class RunTest : public RunFixture {
 protected:
  std::string log_ = dir_.Join("calls.log");
};

using testutil::FakeAnswer;
using testutil::FakeTool;

// The tool gets a single answer, and tests may run it repeatedly and expect that same answer each
// time.
FakeTool answering(FakeAnswer a) {
  FakeTool t;
  t.answers.push_back(std::move(a));
  return t;
}

// Each case runs against a plain program and, on Windows, a .cmd script in front of it.
constexpr bool kKinds[] = {false, true};

TEST_F(RunTest, SuccessDropsOutput) {
  for (bool cmd : kKinds) {
    Fake("ok", answering(FakeAnswer().Out("noise\n").Err("more\n")), cmd);
    EXPECT_TRUE(run::Run("ok", {"x"}).ok()) << cmd;
  }
}

// The order can only hold if both streams go into the same pipe. The blank line after "four" is
// trimmed, and Cause() leaves out both the command line and the output.
TEST_F(RunTest, FailureTextKeepsWriteOrderOfBothStreams) {
  for (bool cmd : kKinds) {
    Fake("tool",
         answering(FakeAnswer().Out("one\n").Err("two\n").Out("three\n").Err("four\n\n").Code(3)),
         cmd);
    Error err = run::Run("tool", {"plugin", "marketplace", "add"});
    EXPECT_EQ(err.text(), "tool plugin marketplace add: exit status 3\none\ntwo\nthree\nfour")
        << cmd;
    EXPECT_EQ(err.Cause().text(), "exit status 3");
  }
}

// The text is for reading, not for pasting into a shell: the empty argument shows up only as two
// spaces in "a b  c", and with no arguments a space still stands before the colon. AlreadyPresent
// finds its word in the tool's output here, not in the exit status.
TEST_F(RunTest, ArgumentsJoinedUnquotedAndProgramAsPassed) {
  const std::string full = Fake("tool", answering(FakeAnswer().Out("already there\n").Code(1)));
  Error err = run::Run(full, {"a b", "", "c"});
  EXPECT_EQ(err.text(), full + " a b  c: exit status 1\nalready there");
  EXPECT_TRUE(AlreadyPresent(err));
  EXPECT_EQ(run::Run("tool", {}).text(), "tool : exit status 1\nalready there");
}

// 700 pairs are 1400 characters, cut to 1200; the command line and the cause are not counted
// against the limit.
TEST_F(RunTest, LongOutputIsClipped) {
  Fake("chatty", answering(FakeAnswer().Out(repeat("\u00e9\u00e9", 700)).Code(2)));
  Error err = run::Run("chatty", {});
  EXPECT_EQ(err.text(), "chatty : exit status 2\n" + repeat("\u00e9", 1200) + "\u2026");
}

// The newline after the cause stays even when nothing ran and there is no output to follow it.
TEST_F(RunTest, MissingToolEndsWithEmptyOutputPart) {
  Error missing = run::Run("nosuch-quorvex-tool", {"--version"});
  EXPECT_EQ(missing.text(),
            "nosuch-quorvex-tool --version: exec: \"nosuch-quorvex-tool\": executable file not "
            "found in $PATH\n");
  EXPECT_EQ(missing.Cause().text(),
            "exec: \"nosuch-quorvex-tool\": executable file not found in $PATH");
}

// On failure the trimmed stdout is still returned beside the error, and that error is the bare
// cause, without command line or stderr.
TEST_F(RunTest, OutputTrimsStdoutOnlyAndKeepsErrorUnwrapped) {
  for (bool cmd : kKinds) {
    Fake("node", answering(FakeAnswer().Err("not this\n").Out("  v20.11.1\n")), cmd);
    Result<std::string> v = Output("node", {"--version"});
    EXPECT_TRUE(v.err.ok()) << cmd;
    EXPECT_EQ(v.value, "v20.11.1");

    Fake("npm", answering(FakeAnswer().Out(" /partial \n").Err("oops\n").Code(7)), cmd);
    Result<std::string> bad = Output("npm", {"prefix", "-g"});
    EXPECT_EQ(bad.value, "/partial");
    EXPECT_EQ(bad.err.text(), "exit status 7");
  }
  Result<std::string> missing = Output("nosuch-quorvex-tool", {});
  EXPECT_EQ(missing.err.text(),
            "exec: \"nosuch-quorvex-tool\": executable file not found in $PATH");
}

}  // namespace
}  // namespace quorvex::run
