#include "internal/mcp/edit.h"

#include <gtest/gtest.h>

#include <string>

#include "internal/base/testutil.h"
#include "internal/mcp/json.h"

namespace quorvex::mcp {
namespace {

using json = nlohmann::json;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

const KeyPath kPath = {"servers", "quorvex"};

json entry() {
  return {{"command", "npx"}, {"args", {"-y"}}};
}

// The entry as it is written two levels deep, two blanks a level.
const std::string kEntry2 =
    "\"quorvex\": {\n      \"args\": [\n        \"-y\"\n      ],\n      \"command\": \"npx\"\n"
    "    }";

struct SetCase {
  const char* name;
  std::string before, after;
};

const SetCase kSetCases[] = {
    {"nothing", "", "{\n  \"servers\": {\n    " + kEntry2 + "\n  }\n}\n"},
    {"empty object without a final line end", "{}",
     "{\n  \"servers\": {\n    " + kEntry2 + "\n  }\n}"},
    {"blank between the braces", "{ }\n", "{\n  \"servers\": {\n    " + kEntry2 + "\n  }\n}\n"},
    {"comment inside an empty object", "{\n  // none yet\n}\n",
     "{\n  // none yet\n  \"servers\": {\n    " + kEntry2 + "\n  }\n}\n"},
    {"block comment inside a one-line empty object", "{ /* none */ }",
     "{ /* none */\n  \"servers\": {\n    " + kEntry2 + "\n  }\n}"},
    {"only a comment", "// mine", "// mine\n{\n  \"servers\": {\n    " + kEntry2 + "\n  }\n}\n"},
    {"comments before, inside and after the servers object",
     "// mine\n{\n  /* s */ \"servers\": { // open\n    // first\n    \"a\": 1 // a's\n"
     "    // after a\n  } // close\n  // end\n}\n// bye\n",
     "// mine\n{\n  /* s */ \"servers\": { // open\n    // first\n    \"a\": 1, // a's\n    " +
         kEntry2 + "\n    // after a\n  } // close\n  // end\n}\n// bye\n"},
    {"trailing commas, tabs", "{\n\t\"servers\": {\n\t\t\"a\": 1,\n\t},\n}",
     "{\n\t\"servers\": {\n\t\t\"a\": 1,\n\t\t\"quorvex\": {\n\t\t\t\"args\": [\n\t\t\t\t\"-y\"\n"
     "\t\t\t],\n\t\t\t\"command\": \"npx\"\n\t\t},\n\t},\n}"},
    {"four blanks, CRLF", "{\r\n    \"servers\": {\r\n        \"a\": 1\r\n    }\r\n}\r\n",
     "{\r\n    \"servers\": {\r\n        \"a\": 1,\r\n        \"quorvex\": {\r\n"
     "            \"args\": [\r\n                \"-y\"\r\n            ],\r\n"
     "            \"command\": \"npx\"\r\n        }\r\n    }\r\n}\r\n"},
    {"one-line minified", "{\"servers\":{\"a\":1}}",
     "{\"servers\":{\"a\":1,\"quorvex\":{\"args\":[\"-y\"],\"command\":\"npx\"}}}"},
    {"one line with blanks, missing parent", "{\"x\": 1}\n",
     "{\"x\": 1, \"servers\": {\"quorvex\": {\"args\": [\"-y\"], \"command\": \"npx\"}}}\n"},
    {"one-line trailing comma", "{\"servers\":{\"a\":1,},}",
     "{\"servers\":{\"a\":1,\"quorvex\":{\"args\":[\"-y\"],\"command\":\"npx\"},},}"},
    {"byte-order mark", "\xEF\xBB\xBF{\n  \"servers\": {}\n}\n",
     "\xEF\xBB\xBF{\n  \"servers\": {\n    " + kEntry2 + "\n  }\n}\n"},
    {"repeated key: the last is edited",
     "{\n  \"servers\": {\"a\": 1},\n  \"servers\": {\n    \"b\": 2\n  }\n}\n",
     "{\n  \"servers\": {\"a\": 1},\n  \"servers\": {\n    \"b\": 2,\n    " + kEntry2 +
         "\n  }\n}\n"},
    {"missing parent, created last in the root", "{\n  \"other\": true\n}\n",
     "{\n  \"other\": true,\n  \"servers\": {\n    " + kEntry2 + "\n  }\n}\n"},
    {"existing entry replaced in place",
     "{\n  \"servers\": {\n    \"quorvex\": {\"command\": \"old\"}, // ours\n    \"b\": 2\n  }\n}",
     "{\n  \"servers\": {\n    " + kEntry2 + ", // ours\n    \"b\": 2\n  }\n}"},
    {"same entry in another layout is left as it is",
     "{\"servers\": {\"quorvex\": {\"command\": \"npx\", \"args\": [\"-y\"]}}}",
     "{\"servers\": {\"quorvex\": {\"command\": \"npx\", \"args\": [\"-y\"]}}}"},
    {"one-line servers object in a file of many lines", "{\n  \"servers\": { \"a\": 1 }\n}\n",
     "{\n  \"servers\": { \"a\": 1, \"quorvex\": {\"args\": [\"-y\"], \"command\": \"npx\"} "
     "}\n}\n"},
};

TEST(EditTest, SetFollowsTheFile) {
  for (const auto& c : kSetCases) {
    auto [out, err] = EditSet(c.before, kPath, entry());
    ASSERT_FALSE(err) << c.name << ": " << err.text();
    EXPECT_EQ(out, c.after) << c.name;
    auto [doc, perr] = parseJSONC(out);
    ASSERT_FALSE(perr) << c.name << ": " << perr.text();
    EXPECT_EQ(doc["servers"]["quorvex"], entry()) << c.name;
  }
}

// Taking out what was added gives the file back, byte for byte.
TEST(EditTest, RemoveUndoesSet) {
  const char* files[] = {
      "{\n  \"servers\": {\n    \"a\": 1\n  }\n}\n",
      "// mine\n{\n  \"servers\": { // open\n    // first\n    \"a\": {\"x\": [1, 2]} // a's\n"
      "    // after a\n  } // close\n}",
      "{\n\t\"servers\": {\n\t\t\"a\": 1,\n\t},\n}",
      "\xEF\xBB\xBF{\r\n    \"servers\": {\r\n        \"a\": 1,\r\n        \"b\": 2\r\n    "
      "}\r\n}\r\n",
      "{\"servers\":{\"a\":1}}",
      "{\"servers\":{\"a\":1,}}",
      "{ \"servers\": { \"a\": 1, } }\n",
      "{\n  \"servers\": {\"a\": 1},\n  \"servers\": {\n    \"b\": 2 /* b */\n  }\n}\n",
      "{\n  \"servers\": {}\n}\n",
      "{\n  \"servers\": {\n    // nothing yet\n  }\n}\n",
  };
  for (const char* before : files) {
    auto [added, err] = EditSet(before, kPath, entry());
    ASSERT_FALSE(err) << before << ": " << err.text();
    ASSERT_NE(added, before);
    auto [removed, rerr] = EditRemove(added, kPath);
    ASSERT_FALSE(rerr) << rerr.text();
    EXPECT_EQ(removed, before) << "after adding:\n" << added;
  }
}

TEST(EditTest, Remove) {
  struct RemoveCase {
    const char* name;
    KeyPath path;
    std::string before, after;
  };
  const KeyPath q = {"quorvex"};
  const RemoveCase cases[] = {
      {"first of several, on its own line", q, "{\n  \"quorvex\": 1,\n  \"b\": 2\n}",
       "{\n  \"b\": 2\n}"},
      {"the comment on its line goes, those above stay", q,
       "{\n  \"a\": 1,\n  // ours:\n  \"quorvex\": 1 // here\n}", "{\n  \"a\": 1\n  // ours:\n}"},
      {"middle, one line", q, "{\"a\": 1, \"quorvex\": 2, \"b\": 3}", "{\"a\": 1, \"b\": 3}"},
      {"first, one line", q, "{ \"quorvex\": 2, \"b\": 3 }", "{ \"b\": 3 }"},
      {"only member", q, "{\n  \"quorvex\": {\n    \"x\": 1\n  }\n}\n", "{}\n"},
      {"only member, beside a comment", q, "{ /* c */ \"quorvex\": 1 }", "{ /* c */  }"},
      {"every repeated member", q, "{\"quorvex\": 1, \"a\": 2, \"quorvex\": 3}", "{\"a\": 2}"},
      {"absent", q, "{\"a\": 1} // c", "{\"a\": 1} // c"},
      {"parent absent", kPath, "{}", "{}"},
      {"parent not an object", kPath, "{\"servers\": [1]}", "{\"servers\": [1]}"},
      {"nothing", kPath, "", ""},
  };
  for (const auto& c : cases) {
    auto [out, err] = EditRemove(c.before, c.path);
    ASSERT_FALSE(err) << c.name << ": " << err.text();
    EXPECT_EQ(out, c.after) << c.name;
  }
}

TEST(EditTest, Errors) {
  struct ErrCase {
    std::string text;
    KeyPath path;
    std::string message;
  };
  const ErrCase cases[] = {
      {"{\n  \"servers\": [1]\n}", kPath, "\"servers\" is an array, not an object"},
      {"{\"a\": {\"b\": \"x\"}}", {"a", "b", "c"}, "\"a\".\"b\" is a string, not an object"},
      {"[]", kPath, "the top level is an array, not an object"},
      {"null", kPath, "the top level is null, not an object"},
      {"{\"a\": 1 /* open", kPath, "a comment without its end at line 1, column 9"},
      {"{\"a\": 1,, }", kPath, "invalid character ','"},
      {"{\"a\": 1e400}", kPath, "too large for a double"},
      {"{} x", kPath, "invalid character 'x' after the top-level value at line 1, column 4"},
  };
  for (const auto& c : cases) {
    auto [out, err] = EditSet(c.text, c.path, entry());
    EXPECT_NE(err.text().find(c.message), std::string::npos) << c.text << ": " << err.text();
    EXPECT_EQ(out, c.text);
    if (c.path == kPath && c.text.find('[') == std::string::npos) {
      EXPECT_TRUE(EditRemove(c.text, c.path).err) << c.text;
    }
  }
}

TEST(EditTest, ReaderRules) {
  auto [doc, err] = parseJSONC(
      "\xEF\xBB\xBF// c\n{\"a\": \"\xff\", \"n\": 123456789012345678901234567890, /* x */ "
      "\"a\": [1,],}\n");
  ASSERT_FALSE(err) << err.text();
  EXPECT_EQ(writeJSON(doc),
            "{\n  \"a\": [\n    1\n  ],\n  \"n\": 123456789012345678901234567890\n}");
  EXPECT_EQ(writeJSON(parseJSONC("{\"s\": \"\xff\"}").value), "{\n  \"s\": \"\xEF\xBF\xBD\"\n}");
  EXPECT_EQ(parseJSONC(" /* */ ").value, json::object());

  EXPECT_TRUE(IsStrictJSON(""));
  EXPECT_TRUE(IsStrictJSON("\xEF\xBB\xBF {\"a\": [1]}\n"));
  EXPECT_TRUE(IsStrictJSON(" \n"));
  EXPECT_FALSE(IsStrictJSON("{} // c"));
  EXPECT_FALSE(IsStrictJSON("{\"a\": 1,}"));
  EXPECT_FALSE(IsStrictJSON("{\"a\": 1"));
}

// The deepest document the limit allows is read and edited without exhausting the stack (the
// ASan build runs this with its smaller stack); one level more is refused.
TEST(EditTest, DeepDocuments) {
  std::string deep = "{\"servers\": {}, \"d\": ";
  deep += std::string(kMaxDepth - 1, '[') + std::string(kMaxDepth - 1, ']') + "}";
  auto [out, err] = EditSet(deep, kPath, entry());
  ASSERT_FALSE(err) << err.text();
  EXPECT_EQ(EditRemove(out, kPath).value, deep);
  std::string deeper =
      "{\"d\": /* */ " + std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']') + "}";
  EXPECT_NE(EditSet(deeper, kPath, entry()).err.text().find("nesting deeper than"),
            std::string::npos);
}

TEST(EditFileTest, SetRemoveAndRead) {
  TempDir dir;
  std::string file = dir.Join("a/b/mcp.json");
  auto [absent, aerr] = ReadMember(file, kPath);
  EXPECT_FALSE(aerr);
  EXPECT_FALSE(absent.has_value());
  EXPECT_FALSE(RemoveFromFile(file, kPath).value);

  auto set = SetInFile(file, kPath, entry());
  ASSERT_FALSE(set.err) << set.err.text();
  EXPECT_TRUE(set.value);
  EXPECT_EQ(ReadFile(file), "{\n  \"servers\": {\n    " + kEntry2 + "\n  }\n}\n");
  EXPECT_EQ(ReadMember(file, kPath).value, std::optional<json>(entry()));
  EXPECT_FALSE(ReadMember(file, {"servers", "quorvex", "args", "x"}).value.has_value());
  EXPECT_FALSE(SetInFile(file, kPath, entry()).value);  // unchanged: not written

  const std::string commented = "// mine\n{\n  \"servers\": {\n    \"a\": 1\n  }\n}\n";
  WriteFile(file, commented);
  EXPECT_NE(SetInFile(file, kPath, entry(), true).err.text().find(file + ": syntax error"),
            std::string::npos);
  EXPECT_EQ(ReadFile(file), commented);
  ASSERT_TRUE(SetInFile(file, kPath, entry()).value);
  EXPECT_TRUE(RemoveFromFile(file, kPath).value);
  EXPECT_EQ(ReadFile(file), commented);

  const std::string array = "{\"servers\": [] /* mine */}";
  WriteFile(file, array);
  EXPECT_EQ(SetInFile(file, kPath, entry()).err.text(),
            file + ": \"servers\" is an array, not an object");
  EXPECT_EQ(ReadFile(file), array);

  WriteFile(file, "{\"servers\": [");
  EXPECT_NE(ReadMember(file, kPath).err.text().find(file + ": syntax error"), std::string::npos);
  EXPECT_TRUE(SetInFile(file, kPath, entry()).err);
  EXPECT_TRUE(RemoveFromFile(file, kPath).err);
  EXPECT_EQ(ReadFile(file), "{\"servers\": [");
}

}  // namespace
}  // namespace quorvex::mcp
