// Seeded fuzz of the editor: JSONC documents made by mutating small files (comments, blanks,
// line ends, trailing commas, more and repeated members, one-line forms), each changed by a
// set or a removal at a path. After every change the result reads as the expected tree, only
// bytes inside the changed object differ, doing it again changes nothing, and taking out what
// was added gives the text back. With QX_EDIT_FUZZ_OUT set, every text and its expected tree
// are also written there, one JSON line each, for a check with another JSONC reader.
// QX_EDIT_FUZZ_SEED picks another series of cases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "internal/mcp/edit.h"
#include "internal/mcp/edit_internal.h"
#include "internal/mcp/json.h"

namespace quorvex::mcp {
namespace {

using json = nlohmann::json;

constexpr int kCases = 3000;

const char* const kSeeds[] = {
    "",
    "{}",
    "{ }\n",
    "{\n  \"servers\": {\n    \"a\": 1\n  }\n}\n",
    "// mine\n{\n  \"servers\": { // open\n    // first\n    \"a\": {\"x\": [1, 2]} // a's\n"
    "    // after a\n  } // close\n}",
    "{\n\t\"servers\": {\n\t\t\"a\": 1,\n\t},\n\t\"mcpServers\": {},\n}",
    "\xEF\xBB\xBF{\r\n    \"servers\": {\r\n        \"a\": 1,\r\n        \"b\": \"s\"\r\n    "
    "}\r\n}\r\n",
    "{\"servers\":{\"a\":1,\"quorvex\":{\"command\":\"old\"}},\"x\":[1,{\"y\":null}]}",
    "{ \"servers\": { \"a\": 1, } }\n",
    "{\n  \"servers\": {\"a\": 1},\n  \"servers\": {\n    \"b\": 2 /* b */\n  }\n}\n",
    "{\n  \"servers\": {\n    // nothing yet\n  },\n  \"other\": \"x\"\n}\n",
    "{\n  \"servers\": [1, 2],\n  \"s\": \"text\"\n}",
    "/* a */ { /* b */ \"mcpServers\" /* c */ : /* d */ { /* e */ } /* f */ } /* g */",
    "{\"servers\": {\"u\": {\"url\": \"http://x/*y*/,\\\"}\"}, \"a\": [\"//\"]}}",
};

const KeyPath kPaths[] = {
    {"servers", "quorvex"},
    {"mcpServers", "quorvex"},
    {"servers", "a"},
    {"x"},
    {"servers", "new", "deep"},
    {"other"},
    {"servers"},
    {"s", "t"},
};

json values(int i) {
  switch (i) {
    case 0:
      return {{"command", "npx"}, {"args", {"-y", "@quorvex/mcp-server"}}, {"type", "stdio"}};
    case 1:
      return 42;
    case 2:
      return "a&b <\xE2\x80\xA8> \"q\" \\";
    case 3:
      return json::object();
    case 4:
      return {{"n", {{"m", json::array()}}}};
    default:
      return json::array({1, "two", nullptr, true});
  }
}

class Fuzzer {
 public:
  explicit Fuzzer(unsigned seed) : rng_(seed) {}

  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  // Places between tokens, where blanks and comments may go.
  std::vector<size_t> gaps(std::string_view text, const Syntax& syntax) {
    std::vector<size_t> out;
    for (const auto& node : syntax.nodes) {
      out.push_back(node.start + 1);
      out.push_back(node.end - 1);
      out.push_back(node.end);
      for (const auto& m : node.members) {
        out.push_back(m.key_start);
        out.push_back(m.value_end);
        if (m.comma != kNone) out.push_back(m.comma + 1);
      }
    }
    if (out.empty()) out.push_back(text.size());
    return out;
  }

  std::string mutate(std::string text) {
    int rounds = 1 + static_cast<int>(pick(4));
    for (int r = 0; r < rounds; ++r) {
      std::string body(dropBOM(text));
      std::string bom = text.substr(0, text.size() - body.size());
      Syntax syntax;
      if (parseDocument(body, &syntax).err) return text;
      std::vector<size_t> at = gaps(body, syntax);
      size_t pos = at[pick(at.size())];
      static const char* const kBits[] = {"// note\n", "/* c */", " ",       "\t",
                                          "\n",        "\r\n",    "/* \n */"};
      switch (pick(5)) {
        case 0:
        case 1:
          body.insert(pos, kBits[pick(std::size(kBits))]);
          break;
        case 2: {  // a trailing comma, or a member at the start of an object
          if (syntax.nodes.empty()) break;
          const auto& node = syntax.nodes[pick(syntax.nodes.size())];
          if (!node.object) break;
          if (!node.members.empty() && node.members.back().comma == kNone && pick(2)) {
            body.insert(node.members.back().value_end, ",");
          } else {
            static const char* const kMembers[] = {"\"k\": 1,", "\"servers\": {\"d\": 1},",
                                                   "\"quorvex\": [],", "\"a\": {},"};
            body.insert(node.start + 1, kMembers[pick(std::size(kMembers))]);
          }
          break;
        }
        case 3:  // one line, when no line comment needs its line end
          if (body.find("//") == std::string::npos) {
            std::string flat;
            for (char c : body) {
              if (c != '\n' && c != '\r') flat += c;
            }
            body = flat;
          }
          break;
        default:
          break;
      }
      text = bom + body;
    }
    return text;
  }

 private:
  std::mt19937 rng_;
};

// The range of the object that a change at `path` touches: the deepest object on the path
// that exists (the top-level one at least), by the last of repeated keys.
std::pair<size_t, size_t> changedObject(std::string_view text, const KeyPath& path) {
  Syntax syntax;
  if (parseDocument(text, &syntax).err || syntax.nodes.empty()) return {0, text.size()};
  size_t node = 0;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    const Syntax::Member* found = nullptr;
    for (const auto& m : syntax.nodes[node].members) {
      if (m.key == path[i]) found = &m;
    }
    if (!found || found->node == kNone || !syntax.nodes[found->node].object) break;
    node = found->node;
  }
  return {syntax.nodes[node].start + 1, syntax.nodes[node].end - 1};
}

// The expected tree, or nullopt where a parent is not an object (the set must fail).
std::optional<json> expectSet(json doc, const KeyPath& path, const json& value) {
  json* at = &doc;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    if (!at->contains(path[i])) (*at)[path[i]] = json::object();
    at = &(*at)[path[i]];
    if (!at->is_object()) return std::nullopt;
  }
  (*at)[path.back()] = value;
  return doc;
}

json expectRemove(json doc, const KeyPath& path) {
  json* at = &doc;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    if (!at->contains(path[i]) || !(*at)[path[i]].is_object()) return doc;
    at = &(*at)[path[i]];
  }
  at->erase(path.back());
  return doc;
}

TEST(EditFuzzTest, ChangesStayInsideTheirObject) {
  const char* out_path = std::getenv("QX_EDIT_FUZZ_OUT");
  std::ofstream out;
  if (out_path) out.open(out_path, std::ios::binary);
  auto record = [&](const std::string& text, const json& tree) {
    if (out_path) out << json{{"text", text}, {"tree", writeJSON(tree)}}.dump() << '\n';
  };
  // QX_EDIT_FUZZ_SEED runs another series, for a longer search by hand.
  const char* seed = std::getenv("QX_EDIT_FUZZ_SEED");
  Fuzzer fuzz(seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 20270103u);
  int checked = 0;
  for (int n = 0; n < kCases; ++n) {
    std::string before = fuzz.mutate(kSeeds[fuzz.pick(std::size(kSeeds))]);
    auto [doc, perr] = parseJSONC(before);
    if (perr) continue;
    ++checked;
    record(before, doc);
    const KeyPath& path = kPaths[fuzz.pick(std::size(kPaths))];
    bool set = fuzz.pick(3) != 0;
    json value = values(static_cast<int>(fuzz.pick(6)));
    std::optional<json> want = set ? expectSet(doc, path, value) : expectRemove(doc, path);
    auto [after, err] = set ? EditSet(before, path, value) : EditRemove(before, path);
    std::string what = std::string(set ? "set" : "remove") + " in:\n" + before;
    if (!want) {
      EXPECT_TRUE(err) << what;
      EXPECT_EQ(after, before);
      continue;
    }
    ASSERT_FALSE(err) << what << "\n" << err.text();
    auto [got, gerr] = parseJSONC(after);
    ASSERT_FALSE(gerr) << what << "\ngave:\n" << after << "\n" << gerr.text();
    ASSERT_EQ(got, *want) << what << "\ngave:\n" << after;
    record(after, *want);

    // Only bytes inside the changed object differ.
    std::string_view body = dropBOM(before);
    size_t bom = before.size() - body.size();
    auto [from, to] = changedObject(body, path);
    if (!body.empty()) {
      ASSERT_EQ(after.substr(0, bom + from), before.substr(0, bom + from)) << what << after;
      size_t tail = body.size() - to;
      ASSERT_GE(after.size(), tail);
      ASSERT_EQ(after.substr(after.size() - tail), before.substr(before.size() - tail))
          << what << "\ngave:\n"
          << after;
    }
    // Again: nothing more to do.
    auto again = set ? EditSet(after, path, value) : EditRemove(after, path);
    ASSERT_EQ(again.value, after) << what;
    // A member added to an object that had others comes out again, leaving the text as it was.
    if (set && !body.empty() && expectRemove(doc, path) == doc && *want != doc) {
      json parent = doc;
      bool filled = true;
      for (size_t i = 0; i + 1 < path.size() && filled; ++i) {
        filled = parent.contains(path[i]);
        if (filled) parent = json(parent[path[i]]);
      }
      if (filled && !parent.empty()) {
        EXPECT_EQ(EditRemove(after, path).value, before) << what << "\ngave:\n" << after;
      }
    }
  }
  EXPECT_GT(checked, kCases / 2);
}

}  // namespace
}  // namespace quorvex::mcp
