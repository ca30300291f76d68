#include "internal/runlog/backup.h"

#include <gtest/gtest.h>

#include "internal/base/testutil.h"
#include "internal/runlog/runlog.h"
#include "internal/runlog/runlog_fixture.h"

namespace quorvex::runlog {
namespace {

using Lines = std::vector<std::string>;

class RunBackups : public LogFolder {
 protected:
  std::string Root() { return fromU8(u8(DefaultDir()) / "backups"); }
};

// The first change of each file is copied once, named by the app; a second file of the same
// name for the same app gets its own copy; a created file has none; the log indexes them.
TEST_F(RunBackups, TheBytesBeforeTheFirstChangeOfEachFile) {
  ASSERT_TRUE(Open().ok());
  const std::string a = tmp_.Join("home/.cursor/mcp.json");
  const std::string b = tmp_.Join("pkg/Claude/claude_desktop_config.json");
  const std::string c = tmp_.Join("roaming/Claude/claude_desktop_config.json");
  const std::string d = tmp_.Join("new/mcp.json");
  {
    ForApp app("cursor");
    ASSERT_TRUE(BeforeChange(a, true, "{\"token\": \"t\"}\r\n").ok());
    ASSERT_TRUE(BeforeChange(a, true, "second change: not copied").ok());
  }
  {
    ForApp app("claude");
    ASSERT_TRUE(BeforeChange(b, true, "B").ok());
    ASSERT_TRUE(BeforeChange(c, true, "").ok());
    ASSERT_TRUE(BeforeChange(d, false, "").ok());
    Created(d);
    Created(d);
  }
  const std::vector<Backup> got = Backups();
  ASSERT_EQ(got.size(), 4u);
  const Lines runs = Names(Root());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].size(), std::string("20270103-195100").size()) << runs[0];
  const std::string dir = fromU8(u8(Root()) / u8(runs[0]));
  EXPECT_EQ(Names(dir), (Lines{"claude-claude_desktop_config-2.json",
                               "claude-claude_desktop_config.json", "cursor-mcp.json"}));
  EXPECT_EQ(got[0].file, a);
  EXPECT_EQ(got[0].app, "cursor");
  EXPECT_EQ(u8(got[0].copy), u8(dir) / "cursor-mcp.json");
  EXPECT_EQ(testutil::ReadFile(got[0].copy), "{\"token\": \"t\"}\r\n");
  EXPECT_EQ(testutil::ReadFile(got[1].copy), "B");
  EXPECT_EQ(testutil::ReadFile(got[2].copy), "");
  EXPECT_EQ(u8(got[2].copy), u8(dir) / "claude-claude_desktop_config-2.json");
  EXPECT_EQ(got[3].file, d);
  EXPECT_EQ(got[3].copy, "");
  EXPECT_EQ(BackupLines()[0], "Backup of " + a + ": " + got[0].copy);
  EXPECT_EQ(BackupLines()[3], d + ": created (no backup)");

  const std::string log = testutil::ReadFile(Path());
  EXPECT_NE(log.find("backup: " + a + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("for cursor, 16 bytes saved as " + got[0].copy), std::string::npos) << log;
  EXPECT_NE(log.find("created: " + d + " for claude, no backup"), std::string::npos) << log;
  EXPECT_EQ(log.find("second change"), std::string::npos) << "never the content in the log";

  // A new run starts afresh: the same file is copied again, into the new run's folder.
  ASSERT_TRUE(Open().ok());
  EXPECT_TRUE(Backups().empty());
  ASSERT_TRUE(BeforeChange(a, true, "again").ok());
  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(Names(Root()).size(), 2u);
  EXPECT_EQ(u8(Backups()[0].copy).filename(), "mcp.json") << "no app named: the file's name";
}

TEST_F(RunBackups, NoneWithoutALog) {
  ASSERT_TRUE(BeforeChange(tmp_.Join("a.json"), true, "x").ok());
  Created(tmp_.Join("b.json"));
  EXPECT_TRUE(Backups().empty());
  EXPECT_FALSE(testutil::Exists(DefaultDir()));
}

// The newest ten runs' folders stay, this one included; anything else there is left alone.
TEST_F(RunBackups, TheLastTenRunsAreKept) {
  for (int i = 10; i < 22; ++i) testutil::MakeDirs(Root() + "/20000101-0000" + std::to_string(i));
  testutil::MakeDirs(Root() + "/mine");
  testutil::WriteFile(Root() + "/20000101-000001", "a file, not a run");
  ASSERT_TRUE(Open().ok());
  EXPECT_EQ(Names(Root()).size(), 14u) << "nothing pruned before a copy is made";
  ASSERT_TRUE(BeforeChange(tmp_.Join("a.json"), true, "x").ok());
  const Lines names = Names(Root());
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names[0], "20000101-000001");
  EXPECT_EQ(names[1], "20000101-000013");
  EXPECT_EQ(names[9], "20000101-000021");
  EXPECT_EQ(u8(Root()) / u8(names[10]), u8(Backups()[0].copy).parent_path());
  EXPECT_EQ(names[11], "mine");
}

TEST_F(RunBackups, ACopyThatCannotBeMadeIsAnError) {
  testutil::WriteFile(Root(), "a file where the folder goes");
  ASSERT_TRUE(Open().ok());
  const std::string file = tmp_.Join("a.json");
  const Error err = BeforeChange(file, true, "x");
  EXPECT_FALSE(err.ok());
  EXPECT_TRUE(err.text().starts_with("no backup of " + file + ": ")) << err.text();
  EXPECT_TRUE(Backups().empty());
  EXPECT_FALSE(BeforeChange(file, true, "x").ok()) << "still not copied, so still refused";
}

}  // namespace
}  // namespace quorvex::runlog
