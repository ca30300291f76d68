#include "internal/mcp/entry.h"

#include <gtest/gtest.h>

#include <functional>

#include "internal/base/testutil.h"
#include "internal/mcp/mcp.h"

namespace quorvex::mcp {
namespace {

using testutil::ReadFile;
using testutil::WriteFile;

const std::vector<std::string> kDesktopArgs = {"/c", "C:\\node\\npx.cmd", "-y",
                                               "@quorvex/mcp-server"};

struct App {
  std::string name;
  std::function<Result<EntryState>(const std::string&)> state;
  std::function<Error(const std::string&)> upsert;
  std::string key;  // where the upsert puts the entry in a new file
};

std::vector<App> Apps() {
  return {
      {"Cursor", CursorState, UpsertCursor, "mcpServers"},
      {"VS Code", VSCodeState, UpsertVSCode, "servers"},
      {"Claude Desktop",
       [](const std::string& p) { return ClaudeDesktopState(p, "cmd", kDesktopArgs); },
       [](const std::string& p) { return UpsertClaudeDesktop(p, "cmd", kDesktopArgs); },
       "mcpServers"},
  };
}

// Absent, current after an upsert, stale when the entry is not what we would write now.
TEST(EntryStateTest, AbsentCurrentStaleForEveryFile) {
  for (const App& app : Apps()) {
    SCOPED_TRACE(app.name);
    testutil::TempDir tmp;
    const std::string path = tmp.Join("cfg/mcp.json");
    EXPECT_EQ(app.state(path).value, EntryState::kAbsent) << "no file";
    WriteFile(path, "{\"" + app.key + "\": {\"other\": {\"command\": \"x\"}}}\n");
    EXPECT_EQ(app.state(path).value, EntryState::kAbsent) << "another server only";
    ASSERT_TRUE(app.upsert(path).ok());
    const Result<EntryState> now = app.state(path);
    EXPECT_TRUE(now.err.ok()) << now.err.text();
    EXPECT_EQ(now.value, EntryState::kCurrent);
    const std::string stale[] = {
        // An npx that moved, as Claude Desktop's Windows entry names it.
        "{\"" + app.key +
            "\": {\"quorvex\": {\"command\": \"cmd\", \"args\": [\"/c\", "
            "\"C:\\\\old\\\\npx.cmd\", \"-y\", \"@quorvex/mcp-server\"]}}}",
        // A start form of an earlier release.
        "{\"" + app.key + "\": {\"quorvex\": {\"command\": \"quorvex-mcp\"}}}",
        "{\"" + app.key + "\": {\"quorvex\": \"npx\"}}",
    };
    for (const std::string& text : stale) {
      WriteFile(path, text);
      EXPECT_EQ(app.state(path).value, EntryState::kStale) << text;
    }
    WriteFile(path, "{\"" + app.key + "\": {\"quorvex\": ");
    EXPECT_FALSE(app.state(path).err.ok()) << "unparseable";
  }
}

// The file after removal is the file before the install, where the install added to an
// existing servers object in the layout the strict rewrite keeps; a second removal writes
// nothing.
TEST(RemoveEntryTest, EverythingButOurEntryStays) {
  for (const App& app : Apps()) {
    SCOPED_TRACE(app.name);
    testutil::TempDir tmp;
    const std::string path = tmp.Join("mcp.json");
    const std::string before = "{\n  \"" + app.key +
                               "\": {\n    \"github\": {\n      \"args\": [\n        \"-y\"\n"
                               "      ],\n      \"command\": \"npx\",\n      \"env\": {\n"
                               "        \"TOKEN\": \"t\"\n      }\n    }\n  },\n"
                               "  \"theme\": \"dark\"\n}\n";
    WriteFile(path, before);
    ASSERT_TRUE(app.upsert(path).ok());
    ASSERT_NE(ReadFile(path), before);
    Result<bool> r = RemoveEntry(path);
    ASSERT_TRUE(r.err.ok()) << r.err.text();
    EXPECT_TRUE(r.value);
    EXPECT_EQ(ReadFile(path), before);
    r = RemoveEntry(path);
    EXPECT_TRUE(r.err.ok());
    EXPECT_FALSE(r.value);
  }
}

TEST(RemoveEntryTest, NothingToRemoveOrUnreadable) {
  testutil::TempDir tmp;
  EXPECT_FALSE(RemoveEntry(tmp.Join("none.json")).value);
  EXPECT_FALSE(testutil::Exists(tmp.Join("none.json")));
  const std::string broken = tmp.Join("broken.json");
  WriteFile(broken, "{\"mcpServers\": {\"quorvex\": {},,}}");
  const Result<bool> r = RemoveEntry(broken);
  EXPECT_FALSE(r.err.ok());
  EXPECT_EQ(ReadFile(broken), "{\"mcpServers\": {\"quorvex\": {},,}}");
  // Both servers objects lose our entry (VS Code reads one or the other).
  const std::string both = tmp.Join("both.json");
  WriteFile(both, "{\"mcpServers\": {\"quorvex\": 1}, \"servers\": {\"quorvex\": 2, \"a\": 3}}");
  ASSERT_TRUE(RemoveEntry(both).value);
  EXPECT_EQ(ReadFile(both), "{\"mcpServers\": {}, \"servers\": {\"a\": 3}}");
  // A JSONC file keeps its comments and layout.
  const std::string jsonc = tmp.Join("jsonc.json");
  WriteFile(jsonc,
            "// mine\n{\n  \"servers\": {\n    \"a\": {}, // keep\n    \"quorvex\": {\"command\": "
            "\"npx\"},\n  },\n}\n");
  EXPECT_EQ(VSCodeState(jsonc).value, EntryState::kStale);
  ASSERT_TRUE(RemoveEntry(jsonc).value);
  EXPECT_EQ(ReadFile(jsonc), "// mine\n{\n  \"servers\": {\n    \"a\": {}, // keep\n  },\n}\n");
}

}  // namespace
}  // namespace quorvex::mcp
