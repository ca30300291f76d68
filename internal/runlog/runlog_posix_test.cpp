#include <gtest/gtest.h>

#include <sys/stat.h>
#include "internal/base/testutil.h"

#include "internal/runlog/backup.h"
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

// The copies hold tokens: only their owner may read them or list their folders.
TEST(BackupModes, OnlyTheOwnerReadsThem) {
  testutil::TempDir tmp;
  testutil::ScopedEnv env;
  env.Set("XDG_STATE_HOME", tmp.Join("state"));
  ASSERT_TRUE(Open().ok());
  ASSERT_TRUE(BeforeChange(tmp.Join("mcp.json"), true, "{}").ok());
  const std::string copy = Backups().at(0).copy;
  Close();
  auto mode = [](const std::string& p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode(copy), 0600u);
  const std::string run = copy.substr(0, copy.rfind('/'));
  EXPECT_EQ(mode(run), 0700u);
  EXPECT_EQ(mode(run.substr(0, run.rfind('/'))), 0700u);
}

}  // namespace
}  // namespace quorvex::runlog
