#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/agents/agents.h"
#include "internal/agents/detect_fixture.h"
#include "internal/agents/paths.h"

namespace quorvex::agents {
namespace {

std::vector<std::string> ids(const std::vector<Spec>& specs) {
  std::vector<std::string> out;
  for (const Spec& s : specs) out.push_back(s.ID);
  return out;
}

TEST(Catalog, EntriesInOrder) {
  Machine m;
  std::vector<Spec> all = All();
  ASSERT_EQ(all.size(), 15u);  // the first four, then the apps configured through a file
  struct Want {
    const char *id, *name, *url, *win, *darwin, *linux_proc;
  };
  const Want want[] = {
      {"cursor", "Cursor", "https://cursor.com/download", "cursor.exe", "Cursor", "cursor"},
      {"codex", "ChatGPT", "https://chatgpt.com/download", "", "", ""},
      {"claude", "Claude", "https://claude.com/product/claude-code", "claude.exe", "Claude", ""},
      {"vscode", "VS Code", "https://code.visualstudio.com/download", "code.exe",
       "Visual Studio Code", "code"},
  };
  for (size_t i = 0; i < 4; ++i) {
    const Spec& s = all[i];
    EXPECT_TRUE(s.ListedWhenMissing) << s.ID;
    EXPECT_FALSE(s.File) << s.ID;
    EXPECT_EQ(s.ID, want[i].id);
    EXPECT_EQ(s.Name, want[i].name);
    EXPECT_EQ(s.DownloadURL, want[i].url);
    EXPECT_EQ(s.WinExe, want[i].win);
    EXPECT_EQ(s.DarwinApp, want[i].darwin);
    EXPECT_EQ(s.LinuxProc, want[i].linux_proc);
    EXPECT_TRUE(s.Detect) << s.ID;
    EXPECT_TRUE(s.Install) << s.ID;
    EXPECT_EQ(static_cast<bool>(s.Open), s.ID != "codex") << s.ID;
  }
}

TEST(Catalog, IDsAreTheEntriesIDs) {
  EXPECT_EQ(IDs(), ids(All()));
}

TEST(Catalog, CodexOpenFollowsTheAppPackage) {
  Machine m;
  EXPECT_FALSE(ByID("codex")->Open);
  m.Make("local/Packages/OpenAI.Codex_2p2nqsd0c76g0/");
  EXPECT_TRUE(ByID("codex")->Open);
}

TEST(Catalog, ByIDIsExact) {
  EXPECT_EQ(ByID("vscode")->Name, "VS Code");
  EXPECT_FALSE(ByID("Cursor").has_value());
  EXPECT_FALSE(ByID("").has_value());
  EXPECT_FALSE(ByID("cursor ").has_value());
}

TEST(Catalog, SpecsKeepsTheGivenOrder) {
  EXPECT_EQ(ids(Specs({"vscode", "nope", "cursor"})),
            (std::vector<std::string>{"vscode", "cursor"}));
  EXPECT_EQ(ids(Specs({"claude", "claude"})), (std::vector<std::string>{"claude", "claude"}));
  EXPECT_TRUE(Specs({}).empty());
}

TEST(Catalog, DetectAllInCatalogueOrder) {
  Machine m;
  m.Make("home/.cursor/");
  m.Program("code");
  std::vector<Found> found = DetectAll();
  ASSERT_EQ(found.size(), 15u);
  std::vector<std::pair<std::string, bool>> got;
  for (size_t i = 0; i < 4; ++i) got.emplace_back(found[i].spec.ID, found[i].OK);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, bool>>{
                     {"cursor", true}, {"codex", false}, {"claude", false}, {"vscode", true}}));
}

TEST(Catalog, NotFound) {
  EXPECT_EQ(errNotFound("Cursor").text(), "Cursor is not installed");
}

}  // namespace
}  // namespace quorvex::agents
