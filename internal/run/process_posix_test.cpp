// Real child processes on POSIX: arguments no log line can show, streams, environment,
// process groups, reaping and detached starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "internal/base/env.h"
#include "internal/base/testutil_process.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"
#include "internal/run/run_testing.h"

namespace quorvex::run {
namespace {

using testutil::Exists;
using testutil::ReadFile;

// Field n (1-based) of /proc/PID/stat; "" when the process is gone. The command name in
// field 2 of our scripts has no blanks.
std::string statField(int pid, int n) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  // Reads n blank-separated words and keeps the last: for "12 (sh) S 7", field 3 is "S" and field
  // 4 is "7". A missing file or too few words leaves the stream failed, which gives "".
  for (int i = 0; i < n && f >> field; ++i) {
  }
  return f ? field : std::string();
}

int zombieChildren() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Skips entries such as "self" that are not pids and would make stoi throw.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(name);
    // Field 4 is the parent's pid and field 3 the state. A process that vanished since the listing
    // yields "" and is not counted.
    if (statField(pid, 4) == std::to_string(getpid()) && statField(pid, 3) == "Z") ++n;
  }
  return n;
}

// Targets of this process's open descriptors ("pipe:[123]", "anon_inode:[pidfd]", paths).
std::vector<std::string> ownDescriptors() {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // The form with an error code skips a descriptor that was closed after it was listed, where
    // the other form would throw.
    const auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec) out.push_back(target.string());
  }
  return out;
}

std::vector<std::string> splitNul(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  // Every item must end in a NUL; text after the last one is dropped. Empty items are kept, so
  // "a", NUL, NUL gives "a" and "".
  for (size_t j; (j = s.find('\0', i)) != std::string::npos; i = j + 1) {
    out.push_back(s.substr(i, j - i));
  }
  return out;
}

class PosixProcessTest : public RunFixture {};

TEST_F(PosixProcessTest, EveryArgumentArrivesAsOneItem) {
  // The items are separated by NUL because an argument may hold a newline but never a NUL. The
  // rename at the end means that whoever sees the file sees all of it.
  Script("argv",
         "out=$1; shift\n"
         "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.tmp\"\n"
         "mv \"$out.tmp\" \"$out\"\n");
  // The empty string must arrive as an item of its own, and the bytes ff fe are not valid UTF-8,
  // so nothing on the way may convert or drop them.
  const std::vector<std::string> hostile = {
      "",          "two words", "  ",         "'single'",  "\"double\"", "\"unbalanced",
      "a & b | c", "100%",      "%PATH%",     "^caret",    "!bang!",     "$HOME",
      "`id`",      "$(id)",     "back\\",     "tab\there", "line\nbr",   "*",
      "?",         "-",         "--flag=x y", "ü日本🎉",    "\xff\xfe",   ";",
      "<>",        "#hash",     "a=b",        "\\\"\\"};

  // The script shifts its first argument, the output path, away, so the file holds the hostile
  // items alone.
  const std::string hidden = dir_.Join("hidden");
  std::vector<std::string> args = {hidden};
  args.insert(args.end(), hostile.begin(), hostile.end());
  ASSERT_TRUE(run::Run("argv", args).ok());
  EXPECT_EQ(splitNul(ReadFile(hidden)), hostile);

  const std::string detached = dir_.Join("detached");
  args[0] = detached;
  ASSERT_TRUE(StartVisible("argv", args).ok());
  // StartVisible does not wait for the script, so the file has to be polled for.
  ASSERT_TRUE(Eventually([&] { return Exists(detached); }));
  EXPECT_EQ(splitNul(ReadFile(detached)), hostile);
}

TEST_F(PosixProcessTest, MegabytesOnBothStreamsDoNotDeadlock) {
  // Both streams are written at the same time, each far beyond what a pipe holds, so a parent that
  // read one to its end before the other would hang. The argument sets the exit status.
  Script("flood",
         "head -c 3000000 /dev/zero | tr '\\0' o &\n"
         "head -c 3000000 /dev/zero | tr '\\0' e >&2\n"
         "wait\nexit \"$1\"\n");
  Cmd both = Command("flood", {"0"});
  both.out = both.err = Sink::kCapture;
  ASSERT_TRUE(both.Start().ok());
  EXPECT_TRUE(both.Wait().ok());
  // The streams may interleave in any way, so only the total and the number of e's are checked,
  // not the order.
  EXPECT_EQ(both.output().size(), 6000000u);
  EXPECT_EQ(std::count(both.output().begin(), both.output().end(), 'e'), 3000000);

  Result<std::string> out = Output("flood", {"0"});
  EXPECT_TRUE(out.err.ok());
  EXPECT_EQ(out.value, std::string(3000000, 'o'));

  Error err = run::Run("flood", {"5"});
  EXPECT_EQ(err.Cause().text(), "exit status 5");
  // The message must stay short despite the flood: 23 bytes for the first line with its newline,
  // then 1203 more, 1226 in all.
  EXPECT_EQ(err.text().size(), std::string("flood 5: exit status 5\n").size() + 1200 + 3);
}

TEST_F(PosixProcessTest, ChildGetsEnvironmentSnapshotNullStdinAndNoStrayDescriptors) {
  // The first line holds both variables and the target of stdin, and the lines after it hold one
  // descriptor target each. A descriptor may be gone by the time readlink looks, hence the
  // fallback to a no-op.
  Script("probe",
         "printf '%s|%s|' \"$QX_PROBE\" \"$PATH\"\n"
         "readlink /proc/$$/fd/0\n"
         "for f in /proc/$$/fd/*; do readlink \"$f\" || :; done\n");
  env_.Set("QX_PROBE", "before");
  env_.Set("PATH", bin_ + ":/usr/bin:/bin:/quorvex-extra");
  Cmd cmd = Command("probe", {});
  // Changed between Command and Start: the child must still see "before", so the environment is
  // fixed when the Cmd is made.
  env_.Set("QX_PROBE", "after");
  cmd.out = cmd.err = Sink::kCapture;

  // Another running child: the descriptors we hold for it (its pipe, its pidfd) must not
  // leak into the probe. Whatever this test process inherited itself is not ours to judge.
  const std::vector<std::string> before = ownDescriptors();
  Cmd other = Command("sleep", {"60"});
  other.out = Sink::kCapture;
  ASSERT_TRUE(other.Start().ok());
  std::vector<std::string> ours;
  for (const std::string& d : ownDescriptors()) {
    if (std::find(before.begin(), before.end(), d) == before.end()) ours.push_back(d);
  }
  // With an empty list the loop at the end would pass without checking anything.
  EXPECT_FALSE(ours.empty());

  ASSERT_TRUE(cmd.Start().ok());
  ASSERT_TRUE(cmd.Wait().ok());
  // Killed only after the probe has finished, so its descriptors were open for the probe's whole
  // life.
  KillTree(other);
  EXPECT_EQ(other.Wait().text(), "signal: killed");

  const std::string& out = cmd.output();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(out.rfind("before|" + bin_ + ":/usr/bin:/bin:/quorvex-extra|/dev/null\n", 0), 0u)
      << out;
  std::istringstream lines(out.substr(out.find('\n') + 1));
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(std::find(ours.begin(), ours.end(), line), ours.end()) << line;
  }
}

TEST_F(PosixProcessTest, CommandPresetAndNewGroup) {
  // Field 5 of the stat line is the process group.
  Script("pgrp", "cut -d' ' -f5 /proc/$$/stat\n");
  Cmd plain = Command("pgrp", {});
  EXPECT_EQ(plain.flags, kCreateNoWindow);
  EXPECT_TRUE(plain.hide_window);
  EXPECT_EQ(plain.program, "pgrp");
  plain.out = Sink::kCapture;
  ASSERT_TRUE(plain.Start().ok());
  ASSERT_TRUE(plain.Wait().ok());
  EXPECT_EQ(plain.output(), std::to_string(getpgrp()) + "\n");

  Cmd grouped = Command("pgrp", {});
  InNewGroup(grouped);
  EXPECT_EQ(grouped.flags, kCreateNoWindow | kCreateNewProcessGroup);
  grouped.out = Sink::kCapture;
  ASSERT_TRUE(grouped.Start().ok());
  const int pid = grouped.pid();
  ASSERT_TRUE(grouped.Wait().ok());
  // The leader of a new group has its own pid as the group id.
  EXPECT_EQ(grouped.output(), std::to_string(pid) + "\n");
}

TEST_F(PosixProcessTest, UnwaitedCommandIsReapedAfterDestruction) {
  int pid = 0;
  {
    Cmd cmd = Command("sleep", {"1"});
    ASSERT_TRUE(cmd.Start().ok());
    pid = cmd.pid();
  }
  // A zombie would still have a stat line, so an empty field means that the child was reaped
  // although nobody called Wait.
  EXPECT_TRUE(Eventually([&] { return statField(pid, 1).empty(); }));
}

TEST_F(PosixProcessTest, DetachedStartOutlivesUsInItsOwnSessionAndLeavesNoZombie) {
  const std::string info = dir_.Join("info");
  // Fields 1, 4 and 6 are the pid, the parent and the session.
  Script("detached", "cut -d' ' -f1,4,6 /proc/$$/stat > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"\n");
  ASSERT_TRUE(StartVisible("detached", {info}).ok());
  ASSERT_TRUE(Eventually([&] { return Exists(info); }));
  int pid = 0, ppid = 0, sid = 0;
  std::istringstream(ReadFile(info)) >> pid >> ppid >> sid;
  EXPECT_NE(ppid, getpid());
  EXPECT_NE(sid, getsid(0));
  // This counts any zombie child of ours, so a helper process left behind by the start would fail
  // it too.
  EXPECT_TRUE(Eventually([&] { return !testutil::Running(pid) && zombieChildren() == 0; }));
}

TEST_F(PosixProcessTest, DetachedStartFailures) {
  EXPECT_EQ(StartVisible("nosuch-quorvex-tool", {}).text(),
            "exec: \"nosuch-quorvex-tool\": executable file not found in $PATH");
  const std::string garbage = bin_ + "/garbage";
  // The mode lets the PATH search accept the file, so the failure comes from exec itself and must
  // still reach the caller.
  testutil::WriteFile(garbage, "\x01\x02 not a program\n", 0755);
  Error err = startDetached("garbage", {"x"});
  EXPECT_EQ(err.text(), "fork/exec " + garbage + ": " + strerror(ENOEXEC));
  EXPECT_EQ(zombieChildren(), 0);
}

}  // namespace
}  // namespace quorvex::run
