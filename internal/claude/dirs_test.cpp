// The file steps of the writability probe, the same on every platform: what claude.cpp
// tells apart is "exists already" (try another name) from any other failure (not writable).
#include "internal/claude/dirs.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "internal/base/testutil.h"

namespace quorvex::claude {
namespace {

TEST(ClaudeDirs, MakeDirsCreatesAncestorsAndRefusesAFileInTheWay) {
  testutil::TempDir t;
  std::string deep = t.Join("a/b/c");
  EXPECT_FALSE(makeDirs(deep));
  EXPECT_TRUE(std::filesystem::is_directory(std::u8string(deep.begin(), deep.end())));
  EXPECT_FALSE(makeDirs(deep));  // an existing directory is fine
  EXPECT_FALSE(makeDirs(t.Join("a/b/c/")));

  testutil::WriteFile(t.Join("file"), "x");
  Error err = makeDirs(t.Join("file"));
  EXPECT_TRUE(err.Is(ENOTDIR)) << err.text();
  EXPECT_TRUE(err.text().starts_with("mkdir " + t.Join("file") + ": ")) << err.text();
  EXPECT_TRUE(makeDirs(t.Join("file/sub")));
  EXPECT_EQ(testutil::ReadFile(t.Join("file")), "x");
}

TEST(ClaudeDirs, CreateNewIsExclusive) {
  testutil::TempDir t;
  std::string probe = t.Join(".qx-w-123");
  EXPECT_FALSE(createNew(probe));
  Error again = createNew(probe);
  EXPECT_TRUE(again.Is(EEXIST)) << again.text();
  Error noFolder = createNew(t.Join("missing/.qx-w-1"));
  EXPECT_TRUE(noFolder);
  EXPECT_FALSE(noFolder.Is(EEXIST)) << noFolder.text();
  removeFile(probe);
  EXPECT_FALSE(testutil::Exists(probe));
  removeFile(probe);  // gone already: nothing to report
}

}  // namespace
}  // namespace quorvex::claude
