// Real child processes against fake tools, on every platform: arguments, kills, detached
// starts, pipes held by grandchildren, and runs on many threads.
#include <gtest/gtest.h>

#include <thread>

#include "internal/base/testutil_process.h"
#include "internal/pathx/pathx.h"
#include "internal/run/run.h"
#include "internal/run/run_internal.h"
#include "internal/run/run_testing.h"

namespace quorvex::run {
namespace {

using testutil::Exists;
using testutil::FakeAnswer;
using testutil::FakeTool;
using testutil::ReadLines;

// The fakes made by Recording append to one log file per test, so a test reads back what was
// started, with which arguments and in which order.
class ProcessTest : public RunFixture {
 protected:
  std::string log_ = dir_.Join("calls.log");

  FakeTool Recording(FakeAnswer a = {}) {
    FakeTool t;
    t.log = log_;
    t.answers.push_back(std::move(a));
    return t;
  }
  // Gives 0 when the file has no lines. A first line that does not begin with a number makes
  // std::stoi throw, which fails the test.
  int PidIn(const std::string& file) {
    const std::vector<std::string> lines = ReadLines(file);
    return lines.empty() ? 0 : std::stoi(lines[0]);
  }
};

// What the call log can show: arguments without tabs and line breaks.
const std::vector<std::string> kHostile = {"",
                                           "two words",
                                           "  ",
                                           "'single'",
                                           "a & b | c",
                                           "100%",
                                           "%PATH%",
                                           "^caret",
                                           "!bang!",
                                           "$HOME",
                                           "`id`",
                                           "$(id)",
                                           "back\\",
                                           "x\\\\",
                                           "*",
                                           "?",
                                           "-",
                                           "--flag=x y",
                                           "\u00fc\u65e5\u672c\U0001F389",
                                           ";",
                                           "<>",
                                           "#hash",
                                           "a=b",
                                           "(x)",
                                           "x,y",
                                           "C:\\A & B %PATH% ^!"};

TEST_F(ProcessTest, EveryArgumentArrivesAsOneItem) {
  // The flag picks the form of the fake: with true, Windows goes through a script run by cmd.exe,
  // which parses its command line by rules of its own.
  for (bool cmd : {false, true}) {
    // Log lines pile up across starts, so the log is removed before both starts; otherwise the
    // comparison with a single line would fail.
    testutil::RemoveFile(log_);
    Fake("argv", Recording(), cmd);
    std::vector<std::string> args = kHostile;
    // Wine's cmd.exe expands %NAME% again inside a script's %*, which Windows' does not.
    if (cmd && testutil::UnderWine()) {
      // Three of the entries hold a percent sign and are dropped; want is built from args
      // afterwards, so it shrinks with them.
      std::erase_if(args, [](const std::string& a) { return a.find('%') != std::string::npos; });
    }
    ASSERT_TRUE(run::Run("argv", args).ok()) << cmd;
    // The expected line is the tool's name, then a tab before each argument. The empty first
    // argument therefore shows as two tabs in a row: "argv", tab, tab, "two words".
    std::string want = "argv";
    for (const std::string& a : args) want += "\t" + a;
    EXPECT_EQ(ReadLines(log_), std::vector<std::string>{want}) << cmd;

    testutil::RemoveFile(log_);
    // The detached start has to deliver the same arguments, so it is held against the same line.
    // Nobody waits for that child, hence the polling of the log.
    ASSERT_TRUE(StartVisible("argv", args).ok());
    // The started program may still be writing its line: wait for the line's end.
    ASSERT_TRUE(Eventually([&] {
      const std::string text = testutil::ReadFile(log_);
      return !text.empty() && text.back() == '\n';
    }));
    EXPECT_EQ(ReadLines(log_), std::vector<std::string>{want}) << cmd;
  }
}

TEST_F(ProcessTest, MegabytesOnBothStreamsDoNotDeadlock) {
  // One MiB per stream is more than a pipe usually buffers, so the child blocks in its write
  // unless Wait keeps reading while it waits.
  const std::string out(1 << 20, 'o'), err(1 << 20, 'e');
  Fake("flood", Recording(FakeAnswer().Out(out).Err(err)));
  Cmd both = Command("flood", {});
  both.out = both.err = Sink::kCapture;
  ASSERT_TRUE(both.Start().ok());
  EXPECT_TRUE(both.Wait().ok());
  // Both streams share one pipe, so the plain concatenation also proves that the order of writing
  // is kept.
  EXPECT_EQ(both.output(), out + err);

  // Output sends stderr to the null device, so just the 'o' bytes may come back, and that megabyte
  // must not block the child either.
  Result<std::string> only = Output("flood", {});
  EXPECT_TRUE(only.err.ok());
  EXPECT_EQ(only.value, out);
}

TEST_F(ProcessTest, KillTreeTakesDownTheTreeWhileAnotherThreadWaits) {
  const std::string self = dir_.Join("child.pid"), grandchild = dir_.Join("grandchild.pid");
  FakeAnswer hang;
  hang.pid_file = self;
  hang.child_pid_file = grandchild;
  hang.hang = true;
  Fake("tree", Recording(hang));
  Cmd cmd = Command("tree", {});
  // Must come before Start. Without a group of its own, the POSIX kill would reach the child but
  // not the grandchild.
  InNewGroup(cmd);
  cmd.out = cmd.err = Sink::kCapture;
  ASSERT_TRUE(cmd.Start().ok());
  // Written by the waiting thread and read only after join, which is what makes the unlocked
  // access sound.
  Error waited;
  std::thread waiter([&] { waited = cmd.Wait(); });
  // Both processes have to exist before the kill; an earlier one could strike before the
  // grandchild is started, and the test would prove nothing about it.
  ASSERT_TRUE(Eventually([&] { return Exists(self) && Exists(grandchild); }));
  const int child = PidIn(self), grand = PidIn(grandchild);
  EXPECT_EQ(child, cmd.pid());

  KillTree(cmd);
  waiter.join();
  EXPECT_FALSE(waited.ok());
  // Polled rather than checked once, because Wait covers the direct child alone and says nothing
  // about when the grandchild is gone.
  EXPECT_TRUE(Eventually([&] { return !testutil::Running(child); }));
  EXPECT_TRUE(Eventually([&] { return !testutil::Running(grand); }));
  KillTree(cmd);  // after the wait: nothing left to kill, nothing happens
}

TEST_F(ProcessTest, BackgroundGrandchildHoldingThePipeDoesNotHoldUsUp) {
  const std::string grandchild = dir_.Join("grandchild.pid");
  FakeAnswer spawn;
  spawn.child_pid_file = grandchild;
  Fake("spawner", Recording(spawn.Out("done\n")));
  // The grandchild inherits the write end of the capture pipe, so end of file does not come while
  // it lives. Output has to return on the child's exit instead.
  Result<std::string> out = Output("spawner", {});
  EXPECT_TRUE(out.err.ok());
  EXPECT_EQ(out.value, "done");
  const int pid = PidIn(grandchild);
  // A grandchild that still runs shows that Output came back with the pipe still held open. It is
  // killed here so that it does not outlive the test.
  EXPECT_TRUE(testutil::Running(pid));
  testutil::Kill(pid);
}

// The two fakes' directives that stand in for a program doing its work: waiting until the
// test lets it go on, and handing over to another program as npx hands over to a server.
TEST_F(ProcessTest, FakeWaitsForItsFileThenHandsOverWithTheSameArgumentsAndStreams) {
  const std::string go = dir_.Join("go");
  // Fake returns the path of what it created, which the holder needs in order to hand over to it.
  const std::string target = Fake("target", Recording(FakeAnswer().Out("target ran\n").Code(3)));
  Fake("holder", Recording(FakeAnswer().WaitFor(go).Run(target)), true);
  Cmd cmd = Command("holder", {"a b", "c"});
  cmd.out = cmd.err = Sink::kCapture;
  ASSERT_TRUE(cmd.Start().ok());
  // The holder logs its call before it starts waiting, so a first line in the log means that it is
  // up.
  ASSERT_TRUE(Eventually([&] { return !ReadLines(log_).empty(); }));
  // Gives a fake that ignores its file the time to hand over; without the pause the next check
  // could pass too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(ReadLines(log_), std::vector<std::string>{"holder\ta b\tc"}) << "held";

  // The file's existence is the signal; its content stays empty.
  testutil::WriteFile(go, "");
  // The target's exit code 3 comes back through the process that was started as the holder, and so
  // does its output.
  EXPECT_EQ(cmd.Wait().text(), "exit status 3");
  EXPECT_EQ(cmd.output(), "target ran\n");
  EXPECT_EQ(ReadLines(log_), (std::vector<std::string>{"holder\ta b\tc", "target\ta b\tc"}));
}

TEST_F(ProcessTest, LifecycleMisuseAndFailedStarts) {
  // A failed look-up does not show here: Command keeps the error and Start reports it.
  Cmd missing = Command("nosuch-quorvex-tool", {});
  EXPECT_EQ(missing.Start().text(),
            "exec: \"nosuch-quorvex-tool\": executable file not found in $PATH");
  EXPECT_FALSE(missing.started());
  EXPECT_EQ(missing.pid(), 0);
  KillTree(missing);
  EXPECT_EQ(missing.Wait().text(), "exec: not started");

  Fake("ok", Recording());
  Cmd twice = Command("ok", {});
  EXPECT_EQ(twice.flags, kCreateNoWindow);
  EXPECT_TRUE(twice.hide_window);
  ASSERT_TRUE(twice.Start().ok());
  // The refused second Start leaves the running child alone, so the Wait that follows still
  // succeeds.
  EXPECT_EQ(twice.Start().text(), "exec: already started");
  EXPECT_TRUE(twice.Wait().ok());
  EXPECT_EQ(twice.Wait().text(), "exec: Wait was already called");

  // A command that has been waited for still counts as started, and moving it carries that state
  // along.
  Cmd moved = std::move(twice);
  EXPECT_TRUE(moved.started());
  EXPECT_EQ(StartVisible("nosuch-quorvex-tool", {}).text(),
            "exec: \"nosuch-quorvex-tool\": executable file not found in $PATH");
}

TEST_F(ProcessTest, ConcurrentRunsWhileThePathIsRewritten) {
  for (bool cmd : {false, true}) {
    FakeTool echoer;
    for (int i = 0; i < 4; ++i) {
      // Answer i applies when the first argument is i, so a thread that received another thread's
      // output would see the wrong digit.
      echoer.answers.push_back(FakeAnswer::When(1, std::to_string(i)).Out(std::to_string(i)));
    }
    // Has no condition and stands last, for arguments no earlier answer names, here "x".
    echoer.answers.push_back(FakeAnswer().Out("x").Code(3));
    Fake("echoer", echoer, cmd);
    std::vector<std::thread> threads;
    // What went wrong, per thread: the first few answers that were not the expected ones.
    std::vector<std::string> failures(4);
    // Each thread writes only its own element of a vector sized beforehand, so no lock is needed.
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        auto note = [&](const std::string& what) {
          // The size is tested before appending, so the text may pass 2000 by one note.
          if (failures[t].size() < 2000) failures[t] += what + "; ";
        };
        for (int i = 0; i < 5; ++i) {
          Result<std::string> r = Output("echoer", {std::to_string(t)});
          if (!r.err.ok() || r.value != std::to_string(t)) {
            note("output \"" + r.value + "\", error \"" + r.err.text() + "\"");
          }
          const Error x = run::Run("echoer", {"x"});
          // Run wraps the exit status in a longer text, so the cause is compared, not the whole
          // message.
          if (x.Cause().text() != "exit status 3") note("run x: \"" + x.text() + "\"");
        }
      });
    }
    // Rewrites the search path while the other threads look up "echoer" and take environment
    // snapshots, 40 runs in all for each form of the fake.
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) pathx::Refresh();
    });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures, std::vector<std::string>(4)) << cmd;
  }
}

}  // namespace
}  // namespace quorvex::run
