#include <gtest/gtest.h>

#include "internal/agents/agents.h"
#include "internal/agents/close.h"

namespace quorvex::agents {
namespace {

TEST(Close, NothingToMatchReturnsAtOnce) {
  Spec codex;
  codex.ID = "codex";
  closeGUI({codex});
  closeGUI({});
}

// With no window of the apps anywhere, the window's run still gives them the whole wait; an
// unattended run asked nobody, so it has nobody to wait for.
TEST(Close, OnlyTheFixedWaitRunsWhenNoWindowWasAsked) {
  Spec app;
  app.ID = "test";
  app.LinuxProc = app.WinExe = "qxnosuchapp";
  const Closed fixed = closeGUI({app}, CloseWait::kFixed);
  EXPECT_EQ(fixed.windows, 0);
  EXPECT_EQ(fixed.waited, kCloseWait);
  EXPECT_EQ(describe(fixed), "asked no window to close: waited 800 ms");
  const Closed quiet = closeGUI({app}, CloseWait::kUntilGone, std::chrono::hours(1));
  EXPECT_EQ(quiet.windows, 0);
  EXPECT_EQ(quiet.waited.count(), 0);
  EXPECT_EQ(describe(quiet), "asked no window to close: no wait");
}

}  // namespace
}  // namespace quorvex::agents
