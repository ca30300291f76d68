// The configuration files that are not strict JSON: VS Code's JSONC is edited in place, the
// others are refused as before.
#include <gtest/gtest.h>

#include <string>

#include "internal/base/testutil.h"
#include "internal/mcp/mcp.h"

namespace quorvex::mcp {
namespace {

using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

// The VS Code entry as the editor writes it, two levels deep with the file's unit `u`.
std::string vscodeEntry(const std::string& u, bool type = true) {
  std::string in = u + u + u;
  return "\"quorvex\": {\n" + in + "\"args\": [\n" + in + u + "\"-y\",\n" + in + u +
         "\"@quorvex/mcp-server\"\n" + in + "],\n" + in + "\"command\": \"npx\"" +
         (type ? ",\n" + in + "\"type\": \"stdio\"" : std::string()) + "\n" + u + u + "}";
}

TEST(VSCodeJSONCTest, EditedInPlace) {
  struct Case {
    const char* name;
    std::string before, after;
  };
  const Case cases[] = {
      {"comments and a trailing comma",
       "// my servers\n{\n    \"servers\": {\n        \"a\": {\"url\": \"x\"}, // remote\n"
       "    },\n    \"z\": 1,\n}",
       "// my servers\n{\n    \"servers\": {\n        \"a\": {\"url\": \"x\"}, // remote\n       "
       " " +
           vscodeEntry("    ") + ",\n    },\n    \"z\": 1,\n}"},
      {"legacy servers key", "{\n  \"mcpServers\": {} // old\n}\n",
       "{\n  \"mcpServers\": {\n    " + vscodeEntry("  ", false) + "\n  } // old\n}\n"},
      {"servers member not an object", "{\n  \"servers\": [], // ?\n}\n",
       "{\n  \"servers\": {\n    " + vscodeEntry("  ") + "\n  }, // ?\n}\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string path = dir.Join("mcp.json");
    WriteFile(path, c.before);
    Error err = UpsertVSCode(path);
    ASSERT_FALSE(err) << c.name << ": " << err.text();
    EXPECT_EQ(ReadFile(path), c.after) << c.name;
    ASSERT_FALSE(UpsertVSCode(path)) << c.name;
    EXPECT_EQ(ReadFile(path), c.after) << c.name << " (twice)";
  }
}

TEST(VSCodeJSONCTest, RefusedAndKept) {
  struct Case {
    const char* name;
    std::string content, message;
    bool vscode = false;
  };
  const Case cases[] = {
      {"vscode, not even JSONC", "{\"servers\": {} // c\n", "syntax error: unexpected end", true},
      {"vscode, top level not an object", "[] // c", "the top level is an array, not an object",
       true},
      {"vscode, blank", " \n", "syntax error: unexpected end of input", true},
      {"cursor, comment", "{} // c", "syntax error: invalid character '/'"},
      {"cursor, trailing comma", "{\"mcpServers\": {},}", "syntax error"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string path = dir.Join("mcp.json");
    WriteFile(path, c.content);
    Error err = c.vscode ? UpsertVSCode(path) : UpsertCursor(path);
    EXPECT_NE(err.text().find(path + ": " + c.message), std::string::npos)
        << c.name << ": " << err.text();
    EXPECT_EQ(ReadFile(path), c.content) << c.name;
  }
  TempDir dir;
  std::string path = dir.Join("claude_desktop_config.json");
  WriteFile(path, "{} // c");
  EXPECT_TRUE(UpsertClaudeDesktop(path, "npx"));
  EXPECT_EQ(ReadFile(path), "{} // c");
}

}  // namespace
}  // namespace quorvex::mcp
