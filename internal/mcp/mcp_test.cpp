/*
 * Runs the upserts on real files in temporary directories and compares the result byte for byte,
 * so indentation, member order and escapes are checked along with the content. One table drives
 * most of it: a row names a target, the former content and the expected outcome, and the
 * dispatcher picks the public function to call. The remaining tests call the document helpers
 * directly and check where the configuration paths point. Environment variables and the working
 * directory belong to the whole process, so tests that change them do it through scoped objects.
 */
#include "internal/mcp/mcp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "internal/base/testutil.h"
#include "internal/mcp/mcp_internal.h"
#include "internal/pathx/pathx.h"

namespace quorvex::mcp {
namespace {

using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

// Exact bytes, including the line feed after the last brace. Also the expected result wherever the
// former content has nothing worth keeping, such as an empty file, a null or a servers member that
// is an array.
const char kFreshCursor[] = R"({
  "mcpServers": {
    "quorvex": {
      "args": [
        "-y",
        "@quorvex/mcp-server"
      ],
      "command": "npx"
    }
  }
}
)";

// Differs from the Cursor text in the "servers" key and the added "type". One row below drops the
// first two characters, the brace and its line feed, and puts the rest behind an "inputs" member,
// so the text must keep starting with exactly those two.
const char kFreshVSCode[] = R"({
  "servers": {
    "quorvex": {
      "args": [
        "-y",
        "@quorvex/mcp-server"
      ],
      "command": "npx",
      "type": "stdio"
    }
  }
}
)";

enum class Target { kCursor, kVSCode, kClaudeDesktop };

Error upsert(Target t, const std::string& path) {
  switch (t) {
    case Target::kCursor:
      return UpsertCursor(path);
    case Target::kVSCode:
      return UpsertVSCode(path);
    case Target::kClaudeDesktop:
      // The space and the backslashes are deliberate: the expected JSON shows the path as one
      // argument, with each backslash doubled.
      return UpsertClaudeDesktop(path, "C:\\Program Files\\nodejs\\npx.cmd");
  }
  // Not reached for the three enumerators; it gives the function a result on the path after the
  // switch.
  return Error("unreachable");
}

struct UpsertCase {
  const char* name;
  Target target;
  // A null pointer and "" are different cases: the first leaves the file missing, the second
  // writes an empty one.
  const char* before;  // nullptr: no file
  // A std::string because some rows are put together at run time.
  std::string after;   // expected bytes; for errors the text the message must contain
  bool fails = false;
};

const UpsertCase kCases[] = {
    {"cursor new file", Target::kCursor, nullptr, kFreshCursor},
    {"cursor empty file", Target::kCursor, "", kFreshCursor},
    {"cursor byte-order mark only", Target::kCursor, "\xef\xbb\xbf", kFreshCursor},
    {"cursor null", Target::kCursor, " null\n", kFreshCursor},
    {"cursor keeps other servers and root members, sorted and re-indented", Target::kCursor,
     "\xef\xbb\xbf{\r\n\t\"zeta\": [1.0, \"a&b\"],\r\n\t\"mcpServers\": {\r\n"
     "\t\t\"other\": {\"command\": \"node\", \"env\": {\"K\": \"<v>\"}},\r\n"
     "\t\t\"quorvex\": {\"command\": \"old\", \"extra\": true}\r\n\t},\r\n"
     "\t\"alpha\": {}\r\n}\r\n",
     R"({
  "alpha": {},
  "mcpServers": {
    "other": {
      "command": "node",
      "env": {
        "K": "\u003cv\u003e"
      }
    },
    "quorvex": {
      "args": [
        "-y",
        "@quorvex/mcp-server"
      ],
      "command": "npx"
    }
  },
  "zeta": [
    1,
    "a\u0026b"
  ]
}
)"},
    {"cursor servers member not an object", Target::kCursor, R"({"mcpServers": [1, 2]})",
     kFreshCursor},
    {"cursor large integers and odd strings kept", Target::kCursor,
     R"({"id": 123456789012345678901234567890, "n": -0, "s": "\ud800 é"})",
     "{\n  \"id\": 123456789012345678901234567890,\n"
     "  \"mcpServers\": {\n    \"quorvex\": {\n      \"args\": [\n        \"-y\",\n"
     "        \"@quorvex/mcp-server\"\n      ],\n      \"command\": \"npx\"\n    }\n  },\n"
     "  \"n\": -0,\n  \"s\": \"\xef\xbf\xbd \xc3\xa9\"\n}\n"},
    {"cursor whitespace only", Target::kCursor, " \n\t ", "unexpected end of input", true},
    {"cursor top-level array", Target::kCursor, "[]", "the top level is an array, not an object",
     true},
    {"cursor top-level string", Target::kCursor, "\"x\"", "the top level is a string", true},
    {"cursor top-level number", Target::kCursor, "1", "the top level is a number", true},
    {"cursor top-level boolean", Target::kCursor, "false", "the top level is a boolean", true},
    {"cursor trailing comma", Target::kCursor, "{\"a\": 1,}", "syntax error", true},
    {"cursor comment", Target::kCursor, "{} // done", "syntax error", true},
    {"cursor two byte-order marks", Target::kCursor, "\xef\xbb\xbf\xef\xbb\xbf{}", "syntax error",
     true},
    {"cursor number too large", Target::kCursor, "{\"big\": 1e400}",
     "number 1e400 is too large for a double", true},
    {"cursor invalid UTF-8 outside strings", Target::kCursor, "{\"a\": 1}\xc3\xa9", "syntax error",
     true},
    {"vscode new file", Target::kVSCode, nullptr, kFreshVSCode},
    {"vscode neither servers key", Target::kVSCode, R"({"inputs": []})",
     "{\n  \"inputs\": [],\n" + std::string(kFreshVSCode).substr(2)},
    {"vscode mcpServers only: no type", Target::kVSCode,
     R"({"mcpServers": {"x": {"url": "http://a?b&c"}}})", R"({
  "mcpServers": {
    "quorvex": {
      "args": [
        "-y",
        "@quorvex/mcp-server"
      ],
      "command": "npx"
    },
    "x": {
      "url": "http://a?b\u0026c"
    }
  }
}
)"},
    {"vscode mcpServers null counts as present", Target::kVSCode, R"({"mcpServers": null})",
     kFreshCursor},
    {"vscode both: servers gets it, mcpServers untouched", Target::kVSCode,
     R"({"mcpServers": {"quorvex": {"command": "keep"}}, "servers": "junk"})", R"({
  "mcpServers": {
    "quorvex": {
      "command": "keep"
    }
  },
  "servers": {
    "quorvex": {
      "args": [
        "-y",
        "@quorvex/mcp-server"
      ],
      "command": "npx",
      "type": "stdio"
    }
  }
}
)"},
    {"claude desktop", Target::kClaudeDesktop, R"({"globalShortcut": ""})", R"({
  "globalShortcut": "",
  "mcpServers": {
    "quorvex": {
      "args": [
        "/c",
        "C:\\Program Files\\nodejs\\npx.cmd",
        "-y",
        "@quorvex/mcp-server"
      ],
      "command": "cmd"
    }
  }
}
)"},
};

TEST(UpsertTest, Fixtures) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // With no former content nothing here creates "cfg", so the upsert has to make the directory
    // as well.
    std::string path = dir.Join("cfg/mcp.json");
    if (c.before != nullptr) WriteFile(path, c.before);
    Error err = upsert(c.target, path);
    if (c.fails) {
      // A failed ASSERT leaves the whole test, so later rows do not run; the EXPECT checks let the
      // loop go on.
      ASSERT_TRUE(err);
      EXPECT_TRUE(err.text().starts_with(path + ": ")) << err.text();
      EXPECT_NE(err.text().find(c.after), std::string::npos) << err.text();
      // A refused file must keep its bytes. This reads the former content, so a failing row needs
      // a non-null one.
      EXPECT_EQ(ReadFile(path), c.before);
      continue;
    }
    ASSERT_FALSE(err) << err.text();
    EXPECT_EQ(ReadFile(path), c.after);
    // A second run changes nothing.
    ASSERT_FALSE(upsert(c.target, path));
    EXPECT_EQ(ReadFile(path), c.after);
  }
}

TEST(UpsertTest, DecodeAndAsMap) {
  EXPECT_EQ(decode("").value, nlohmann::json::object());
  EXPECT_EQ(decode("\xef\xbb\xbf null ").value, nlohmann::json::object());
  // Of two members with the same name the last one wins.
  EXPECT_EQ(decode("{\"a\":1,\"a\":2}").value, nlohmann::json::parse("{\"a\":2}"));
  for (const char* v : {"null", "[]", "\"s\"", "3", "true"}) {
    EXPECT_EQ(asMap(nlohmann::json::parse(v)), nlohmann::json::object()) << v;
  }
  EXPECT_EQ(asMap(nlohmann::json::parse("{\"k\":[]}")), nlohmann::json::parse("{\"k\":[]}"));
  // Compared as parsed values, so the member order in the literal does not matter.
  EXPECT_EQ(quorvexEntry("npx", {"-y", "p"}, "stdio"),
            nlohmann::json::parse(R"({"command":"npx","args":["-y","p"],"type":"stdio"})"));
}

TEST(UpsertTest, PathsFollowTheProfileVariables) {
  // The home variable differs per platform; both are set so that either is the one read.
  testutil::ScopedEnv env;
  for (const char* home : {"HOME", "USERPROFILE"}) env.Set(home, "/home/u");
  env.Set("APPDATA", "/roam");
  // Joined by the same helper the code uses for paths, so the separator suits the platform.
  EXPECT_EQ(CursorPath(), pathx::Join({"/home/u", ".cursor", "mcp.json"}));
  EXPECT_EQ(VSCodePath(), pathx::Join({"/roam", "Code", "User", "mcp.json"}));
}

// Changes into a directory for the life of the object.
class WorkingDir {
 public:
  // The initializer list runs before the body, so the former directory is recorded before the
  // change. Going through u8string makes the name count as UTF-8 on Windows too, not as text in
  // the active code page.
  explicit WorkingDir(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(std::u8string(dir.begin(), dir.end()));
  }
  ~WorkingDir() { std::filesystem::current_path(old_); }
  // A copy would change the directory back a second time, at a moment nobody expects.
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;

 private:
  std::filesystem::path old_;
};

// With no home directory the Cursor file is relative, so it lands under the working directory.
TEST(UpsertTest, NoHomeWritesUnderTheWorkingDirectory) {
  testutil::ScopedEnv env;
  for (const char* home : {"HOME", "USERPROFILE"}) env.Unset(home);
  EXPECT_EQ(CursorPath(), pathx::Join({".cursor", "mcp.json"}));
  TempDir dir;
  // Declared outside the block so that the result is checked after the former directory is back.
  Error err;
  {
    // The inner scope ends before the temporary directory goes away; Windows does not remove a
    // directory that is some process's current one.
    WorkingDir in(dir.path());
    err = UpsertCursor(CursorPath());
  }
  ASSERT_FALSE(err) << err.text();
  EXPECT_EQ(ReadFile(dir.Join(".cursor/mcp.json")), kFreshCursor);
}

}  // namespace
}  // namespace quorvex::mcp
