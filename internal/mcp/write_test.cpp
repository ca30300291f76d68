// Every write of a configuration file: the backup before the run's first change, nothing at
// all when the content would not change, and no change without its backup.
#include "internal/mcp/write.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "internal/base/testutil.h"
#include "internal/mcp/mcp.h"
#include "internal/runlog/backup.h"
#include "internal/runlog/runlog.h"

namespace quorvex::mcp {
namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::WriteFile;

fs::path P(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

class ConfigWrite : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(runlog::Open(tmp_.Join("logs/setup.log")).ok()); }
  void TearDown() override { runlog::Close(); }

  testutil::TempDir tmp_;
};

TEST_F(ConfigWrite, TheRunsChangesAreBackedUpOnceAndAnUnchangedFileIsNotTouched) {
  const std::string cursor = tmp_.Join("home/.cursor/mcp.json");
  const std::string before = "{\n  \"mcpServers\": {\"other\": {\"command\": \"x\"}}\n}\n";
  WriteFile(cursor, before);
  const std::string vscode = tmp_.Join("home/Code/User/mcp.json");
  {
    runlog::ForApp app("cursor");
    ASSERT_TRUE(UpsertCursor(cursor).ok());
  }
  {
    runlog::ForApp app("vscode");
    ASSERT_TRUE(UpsertVSCode(vscode).ok());
  }
  const std::string after = ReadFile(cursor);
  ASSERT_NE(after, before);
  std::vector<runlog::Backup> got = runlog::Backups();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].file, cursor);
  EXPECT_EQ(ReadFile(got[0].copy), before);
  EXPECT_EQ(P(got[0].copy).filename(), "cursor-mcp.json");
  EXPECT_EQ(P(got[0].copy).parent_path().parent_path(), P(tmp_.Join("logs/backups")));
  EXPECT_EQ(got[1].file, vscode);
  EXPECT_EQ(got[1].copy, "") << "created by the run: no copy";

  // Installing again changes nothing: the file is not even written (a read-only file would
  // refuse a write), and no further copy is made.
  fs::permissions(P(cursor), fs::perms::owner_read, fs::perm_options::replace);
  EXPECT_TRUE(UpsertCursor(cursor).ok());
  fs::permissions(P(cursor), fs::perms::owner_read | fs::perms::owner_write,
                  fs::perm_options::replace);
  EXPECT_EQ(ReadFile(cursor), after);
  EXPECT_EQ(runlog::Backups().size(), 2u);
  const std::string log = ReadFile(runlog::Path());
  EXPECT_NE(log.find("unchanged: " + cursor), std::string::npos) << log;
  EXPECT_NE(log.find("created, "), std::string::npos) << log;
}

TEST_F(ConfigWrite, NoBackupNoChange) {
  WriteFile(tmp_.Join("logs/backups"), "a file where the folder goes");
  const std::string cursor = tmp_.Join("home/.cursor/mcp.json");
  WriteFile(cursor, "{}\n");
  const Error err = UpsertCursor(cursor);
  EXPECT_FALSE(err.ok());
  EXPECT_NE(err.text().find("no backup of " + cursor), std::string::npos) << err.text();
  EXPECT_EQ(ReadFile(cursor), "{}\n");
}

}  // namespace
}  // namespace quorvex::mcp
