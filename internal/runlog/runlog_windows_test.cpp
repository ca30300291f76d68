#include <gtest/gtest.h>

#include "internal/base/testutil.h"
#include "internal/runlog/runlog.h"

namespace quorvex::runlog {
namespace {

TEST(DefaultDir, QuorvexSetupInTheTempFolder) {
  testutil::ScopedEnv env;
  env.Set("TMP", "C:\\Users\\Zo\u00eb \u03a9mega\\Temp");
  EXPECT_EQ(DefaultDir(), "C:\\Users\\Zo\u00eb \u03a9mega\\Temp\\Quorvex Setup");
}

}  // namespace
}  // namespace quorvex::runlog
