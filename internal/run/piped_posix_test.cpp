// A child on three pipes: the conversation, stderr apart, deadlines, and that ending it (or
// just dropping it) leaves nothing of its tree running.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <fstream>

#include "internal/base/testutil_process.h"
#include "internal/run/piped.h"
#include "internal/run/run.h"
#include "internal/run/run_testing.h"

namespace quorvex::run {
namespace {

using namespace std::chrono_literals;
using testutil::Exists;
using testutil::ReadFile;

// Reaped: not even a zombie is left of the process.
bool reaped(int pid) {
  // A zombie keeps its /proc entry until its parent waits for it, so a stat file that no longer
  // opens means the pid was collected, not just that it exited.
  return !std::ifstream("/proc/" + std::to_string(pid) + "/stat");
}

class PipedTest : public RunFixture {
 protected:
  static Piped::Clock::time_point In(std::chrono::milliseconds d) {
    return Piped::Clock::now() + d;
  }
  // Starts a script (from bin_) with the given body.
  void StartScript(Piped& p, std::string_view body, std::vector<std::string> args = {}) {
    Script("child", body);
    Cmd cmd = Command("child", std::move(args));
    // A failed ASSERT returns from this helper only; the calling test runs on with a Piped that
    // never started.
    ASSERT_TRUE(p.Start(cmd).ok());
    // Command does not set this flag itself, so finding it on the caller's Cmd shows that Start
    // added it.
    EXPECT_NE(cmd.flags & kCreateNewProcessGroup, 0u);
  }
  // Reads stdout until it holds `want` lines or it ends; 60 s at most.
  static std::string ReadLines(Piped& p, int want) {
    std::string out;
    // One absolute deadline covers the whole loop, so a child that trickles output cannot stretch
    // the limit with each read.
    const auto deadline = In(60s);
    // Read appends whatever has arrived, perhaps half a line or several lines, so newlines are
    // counted over all of out. On end or timeout the partial text goes back, and the caller's
    // comparison shows what was missing.
    while (std::count(out.begin(), out.end(), '\n') < want) {
      Result<Piped::Got> got = p.Read(out, deadline);
      if (got.err || got.value != Piped::Got::kData) break;
    }
    return out;
  }
  // Waits for a pid file the script wrote and gives the pid in it.
  int PidFrom(const std::string& file) {
    // The scripts write the pid under a .tmp name and then rename it, so a file that exists is
    // complete. Without that, stoi could meet an empty file and throw.
    EXPECT_TRUE(Eventually([&] { return Exists(file); }));
    return std::stoi(ReadFile(file));
  }
};

TEST_F(PipedTest, ConversationWithStderrKeptApart) {
  Piped p;
  StartScript(p,
              "while IFS= read -r line; do\n"
              "  echo \"err:$line\" >&2\n"
              "  echo \"out:$line\"\n"
              "done\n"
              "echo bye\n");
  EXPECT_GT(p.pid(), 0);
  ASSERT_TRUE(p.Write("one\n", In(60s)).ok());
  EXPECT_EQ(ReadLines(p, 1), "out:one\n");
  ASSERT_TRUE(p.Write("two\nthree\n", In(60s)).ok());
  EXPECT_EQ(ReadLines(p, 2), "out:two\nout:three\n");

  p.CloseInput();
  // A second close must do nothing, and the Write after it must fail at once instead of using up
  // its deadline.
  p.CloseInput();
  EXPECT_EQ(p.Write("late\n", In(60s)).text(), "write to child: input closed");
  std::string rest;
  Result<Piped::Got> got;
  // A timeout leaves this loop as well, so the check for kEnd after it is what proves that stdout
  // really ended.
  do {
    got = p.Read(rest, In(60s));
  } while (got.value == Piped::Got::kData);
  EXPECT_EQ(got.value, Piped::Got::kEnd);
  EXPECT_EQ(rest, "bye\n");
  EXPECT_EQ(p.Read(rest, In(60s)).value, Piped::Got::kEnd);

  EXPECT_TRUE(p.End(10s).ok());
  // Compared only after End, when the child is gone and can add nothing to stderr.
  EXPECT_EQ(p.errOutput(), "err:one\nerr:two\nerr:three\n");
}

TEST_F(PipedTest, ExitStatusesAndFirstBytesOfAFloodedStderr) {
  struct Case {
    const char* name;
    const char* body;
    const char* end;
    size_t err_size;
  };
  // The 17 is the length of "fatal: no config" plus its newline. The flood writes 3000000 bytes to
  // stderr, of which only the first kErrKeep may be kept.
  const Case cases[] = {
      {"exit code", "echo 'fatal: no config' >&2\nexit 3\n", "exit status 3", 17},
      {"stderr flood", "head -c 3000000 /dev/zero >&2\necho done\nexit 0\n", "", Piped::kErrKeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Piped p;
    StartScript(p, c.body);
    std::string out;
    // Reading stdout must keep stderr moving too. The flood is far larger than a pipe holds, so
    // head would block and "done" would never come if Read left stderr alone.
    while (p.Read(out, In(60s)).value == Piped::Got::kData) {
    }
    EXPECT_EQ(p.End(10s).text(), c.end);
    EXPECT_EQ(p.errOutput().size(), c.err_size);
  }
}

TEST_F(PipedTest, ReadGivesUpAtTheDeadline) {
  Piped p;
  StartScript(p, "echo ready\nexec sleep 300\n");
  EXPECT_EQ(ReadLines(p, 1), "ready\n");
  std::string out;
  // The sleep holds stdout open without writing, so there is neither data nor an end. Running out
  // of time is a value here, not an error.
  Result<Piped::Got> got = p.Read(out, In(50ms));
  EXPECT_TRUE(got.err.ok());
  EXPECT_EQ(got.value, Piped::Got::kTimeout);
  EXPECT_EQ(p.Read(out, In(-1s)).value, Piped::Got::kTimeout);
  EXPECT_EQ(out, "");
  EXPECT_EQ(p.End(0ms).text(), "signal: killed");
}

TEST_F(PipedTest, EndKillsTheWholeTreeEvenAfterTheChildExitedByItself) {
  struct Case {
    const char* name;
    const char* body;  // $1: the file for the grandchild's pid
    const char* end;
  };
  // The background sleep inherits stdout and stderr, so in the second case the pipes stay open
  // after the shell has exited.
  const Case cases[] = {
      // Ignores end of input: killed after the grace period.
      {"deaf", "sleep 300 &\necho $! > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"\nexec sleep 300\n",
       "signal: killed"},
      // Leaves at end of input, but what it started keeps running.
      {"leaves a child", "sleep 300 &\necho $! > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"\ncat\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pidfile = dir_.Join(std::string(c.name) + ".pid");
    Piped p;
    StartScript(p, c.body, {pidfile});
    const int child = p.pid();
    const int grandchild = PidFrom(pidfile);
    // An empty expected text means the child leaves by itself, so it gets ample time, and End
    // returns before the grace is used up. The deaf child gets 100 ms, since it will be killed
    // anyway.
    EXPECT_EQ(p.End(c.end[0] == '\0' ? 60s : 100ms).text(), c.end);
    // End has already waited for the child, so this needs no polling. The grandchild is not ours
    // to wait for and may take a moment to go.
    EXPECT_TRUE(reaped(child));
    EXPECT_TRUE(Eventually([&] { return !testutil::Running(grandchild); }));
    // A repeated End gives the stored result again.
    EXPECT_EQ(p.End(0ms).text(), c.end);
  }
}

TEST_F(PipedTest, DroppedWithoutEndLeavesNothingRunning) {
  const std::string pidfile = dir_.Join("grandchild");
  int child = 0, grandchild = 0;
  {
    Piped p;
    StartScript(p, "sleep 300 &\necho $! > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"\nexec sleep 300\n",
                {pidfile});
    child = p.pid();
    grandchild = PidFrom(pidfile);
    // Both objects are destroyed at the closing brace; the tree must survive the move and die with
    // its new owner.
    Piped moved = std::move(p);
    EXPECT_EQ(moved.pid(), child);
  }
  EXPECT_TRUE(Eventually([&] { return !testutil::Running(grandchild) && reaped(child); }));
}

TEST_F(PipedTest, WritingToAChildThatClosedItsInputIsAnErrorNotOurEnd) {
  Piped p;
  // The line is printed after stdin is closed, so once it has been read, the Write below is sure
  // to find no reader.
  StartScript(p, "exec 0<&-\necho closed\nexec sleep 300\n");
  EXPECT_EQ(ReadLines(p, 1), "closed\n");
  // An unhandled SIGPIPE would end the test process here, so getting an error text at all is part
  // of the check.
  EXPECT_EQ(p.Write("hello\n", In(60s)).text(), std::string("write to child: ") + strerror(EPIPE));
  EXPECT_EQ(p.End(0ms).text(), "signal: killed");
}

TEST_F(PipedTest, WriteGivesUpWhenTheChildNeverReads) {
  Piped p;
  StartScript(p, "exec sleep 300\n");
  // One mebibyte is more than a pipe holds by default, so the write stalls partway and only the
  // deadline ends it.
  EXPECT_EQ(p.Write(std::string(1 << 20, 'x'), In(100ms)).text(), "timed out writing to the child");
  p.End(0ms);
}

TEST_F(PipedTest, MisuseAndFailedStarts) {
  Piped none;
  EXPECT_FALSE(none.started());
  EXPECT_EQ(none.pid(), 0);
  EXPECT_EQ(none.End(0ms).text(), "exec: not started");
  std::string out;
  EXPECT_EQ(none.Read(out, In(0ms)).value, Piped::Got::kEnd);
  EXPECT_EQ(none.Write("x", In(0ms)).text(), "write to child: not started");

  Cmd missing = Command("nosuch-quorvex-tool", {});
  Piped p;
  EXPECT_EQ(p.Start(missing).text(),
            "exec: \"nosuch-quorvex-tool\": executable file not found in $PATH");
  EXPECT_FALSE(p.started());

  Cmd ok = Command("true", {});
  ASSERT_TRUE(p.Start(ok).ok());
  // The refused second start must leave the running child alone: End still reports the first one's
  // clean exit.
  EXPECT_EQ(p.Start(ok).text(), "exec: already started");
  EXPECT_TRUE(p.End(10s).ok());
}

}  // namespace
}  // namespace quorvex::run
