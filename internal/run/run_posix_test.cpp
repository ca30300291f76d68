// Hidden runs on POSIX: what the kernel refuses to start, and children ended by signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include "internal/run/run.h"
#include "internal/run/run_testing.h"

namespace quorvex::run {
namespace {

class PosixRunTest : public RunFixture {};

TEST_F(PosixRunTest, StartFailuresEndWithEmptyOutputPart) {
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

TEST_F(PosixRunTest, SignalCauses) {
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

}  // namespace
}  // namespace quorvex::run
