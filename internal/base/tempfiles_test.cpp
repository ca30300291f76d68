/*
 * Checks how entries get and give back slots within one process, including the cases where Begin
 * succeeds without tracking. The slots are shared by the whole process, so each test relies on its
 * entries' destructors to leave them free for the next.
 */
#include "internal/base/tempfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvex::tempfiles {
namespace {

TEST(TempFiles, TracksAsManyFilesAsItHasSlots) {
  // One entry too many: with 16 slots, entries 0 to 15 are tracked and the last begins without
  // error but untracked.
  std::vector<Entry> entries(kSlots + 1);
  for (size_t i = 0; i < entries.size(); ++i) {
    ASSERT_FALSE(entries[i].Begin("f" + std::to_string(i))) << i;
    entries[i].Created();
  }
  for (int i = 0; i < kSlots; ++i) EXPECT_TRUE(entries[i].tracked()) << i;
  EXPECT_FALSE(entries.back().tracked()) << "no slot was free";

  entries[3].Release();
  EXPECT_FALSE(entries[3].tracked());
  Entry again;
  ASSERT_FALSE(again.Begin("again"));
  EXPECT_TRUE(again.tracked()) << "a released slot is free again";

  Entry moved = std::move(again);
  EXPECT_TRUE(moved.tracked());
  EXPECT_FALSE(again.tracked());  // NOLINT(bugprone-use-after-move): moved-from is empty
}

TEST(TempFiles, PathsThatDoNotFitGoUntracked) {
  struct Case {
    const char* name;
    std::string path;
    bool tracked;
  } cases[] = {
      {"short", "a", true},
      {"longer than a slot", std::string(kPathBytes, 'a'), false},
      {"NUL inside", std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) {
    // Scoped to the loop body, so its slot is released before the next case.
    Entry e;
    EXPECT_FALSE(e.Begin(c.path)) << c.name << ": an untracked file may still be written";
    EXPECT_EQ(e.tracked(), c.tracked) << c.name;
  }
}

}  // namespace
}  // namespace quorvex::tempfiles
