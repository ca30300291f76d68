#include <gtest/gtest.h>

#include "internal/base/testutil.h"
#include "internal/runlog/runlog.h"

namespace quorvex::runlog {
namespace {

TEST(DefaultDir, StateHomeElseTheHomesLocalState) {
  testutil::ScopedEnv env;
  env.Set("HOME", "/home/zoë");
  env.Set("XDG_STATE_HOME", "/state");
  EXPECT_EQ(DefaultDir(), "/state/quorvex-setup");
  // A relative XDG_STATE_HOME is ignored, as the base directory rules say.
  env.Set("XDG_STATE_HOME", "state");
  EXPECT_EQ(DefaultDir(), "/home/zoë/.local/state/quorvex-setup");
  env.Unset("XDG_STATE_HOME");
  EXPECT_EQ(DefaultDir(), "/home/zoë/.local/state/quorvex-setup");
  env.Unset("HOME");
  EXPECT_EQ(DefaultDir(), "");
}

}  // namespace
}  // namespace quorvex::runlog
