#include "internal/run/run.h"

#include <gtest/gtest.h>

namespace quorvex::run {
namespace {

TEST(RunTest, InNewGroupAddsFlag) {
  Cmd c = Command("/bin/true", {});
  InNewGroup(c);
  EXPECT_NE(c.flags & kCreateNewProcessGroup, 0u);
}

}  // namespace
}  // namespace quorvex::run
