// Detection's path rules that only POSIX systems have: '\' as a wildcard escape, symbolic
// links and permission bits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "internal/agents/paths.h"
#include "internal/base/testutil.h"

namespace quorvex::agents {
namespace {

using testutil::MakeDirs;
using testutil::TempDir;
using testutil::WriteFile;
using Paths = std::vector<std::string>;

// In the first row the escaped bracket becomes a member of the class instead of closing it. The
// last row ends in a backslash with nothing to escape, so the pattern is malformed and matches
// nothing.
TEST(MatchNamePosix, BackslashEscapes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"[\\]]", "]", true},
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"a\\", "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchName(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

// The two calls take different routes through glob: the plain path is tested directly, the
// wildcard is matched against the directory listing.
TEST(GlobPosix, AFinalLinkMatchesItselfEvenWhenItLeadsNowhere) {
  TempDir t;
  ASSERT_EQ(symlink(t.Join("gone").c_str(), t.Join("dangling").c_str()), 0);
  EXPECT_EQ(glob(t.Join("dangling")), Paths{t.Join("dangling")});
  EXPECT_EQ(glob(t.Join("dang*")), Paths{t.Join("dangling")});
}

TEST(GlobPosix, UnreadableDirectoryGivesNoMatch) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: directory permissions are not enforced";
  TempDir t;
  WriteFile(t.Join("locked/a"), "");
  ASSERT_EQ(chmod(t.Join("locked").c_str(), 0), 0);
  EXPECT_EQ(glob(t.Join("locked/*")), Paths{});
  // Restores access, because a directory with mode 0 cannot be listed and therefore not emptied
  // either.
  chmod(t.Join("locked").c_str(), 0755);
}

// "0.9" sorts before "1.0", so the dangling link comes first in the list and must be skipped
// without ending the search.
TEST(NewestMatchPosix, AMatchWithoutInformationIsSkipped) {
  TempDir t;
  WriteFile(t.Join("1.0/c.exe"), "");
  MakeDirs(t.Join("0.9"));
  ASSERT_EQ(symlink(t.Join("gone").c_str(), t.Join("0.9/c.exe").c_str()), 0);
  EXPECT_EQ(newestMatch(t.Join("*/c.exe")), t.Join("1.0/c.exe"));
}

TEST(ExistsPosix, FollowsLinks) {
  TempDir t;
  WriteFile(t.Join("f"), "");
  ASSERT_EQ(symlink(t.Join("f").c_str(), t.Join("to-f").c_str()), 0);
  ASSERT_EQ(symlink(t.Join("gone").c_str(), t.Join("to-gone").c_str()), 0);
  EXPECT_TRUE(exists(t.Join("to-f")));
  EXPECT_FALSE(exists(t.Join("to-gone")));
}

}  // namespace
}  // namespace quorvex::agents
