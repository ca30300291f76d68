// Reading JSONC: the strict reader with comments and trailing commas allowed (json_read.cpp
// holds both), and the question whether a text needs those allowances at all.
#include <string>
#include <string_view>

#include "internal/mcp/edit.h"
#include "internal/mcp/edit_internal.h"
#include "internal/mcp/json.h"
#include "internal/mcp/jsonc_syntax.h"

namespace quorvex::mcp {

using json = nlohmann::json;

namespace {

constexpr std::string_view kBOM = "\xEF\xBB\xBF";

}  // namespace

const char* kindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::null:
      return "null";
    default:
      return "a number";
  }
}

std::string_view dropBOM(std::string_view text) {
  if (text.starts_with(kBOM)) text.remove_prefix(kBOM.size());
  return text;
}

bool IsStrictJSON(std::string_view text) {
  text = dropBOM(text);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return true;
  return !parseJSON(text).err;
}

Result<json> parseDocument(std::string_view text, Syntax* syntax) {
  if (skipTrivia(text, 0) == text.size()) return {json::object(), {}};
  auto [doc, err] = readDocument(text, true, syntax);
  if (err) return {json::object(), err};
  if (!doc.is_object()) {
    return {json::object(),
            Error(std::string("the top level is ") + kindOf(doc) + ", not an object")};
  }
  return {std::move(doc), {}};
}

Result<json> parseJSONC(std::string_view text) {
  return parseDocument(dropBOM(text), nullptr);
}

}  // namespace quorvex::mcp
