// The steps of the editor, for its tests.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"
#include "internal/mcp/edit.h"
#include "internal/mcp/jsonc_syntax.h"

namespace quorvex::mcp {

// One replacement in a text: `length` bytes at `offset` become `text`.
struct TextEdit {
  size_t offset = 0;
  size_t length = 0;
  std::string text;
};

// The text without a leading byte-order mark.
std::string_view dropBOM(std::string_view text);

// What a value is, for messages such as "the top level is an array, not an object": "an
// array", "a string", "a boolean", "null" or "a number" (objects are never named).
const char* kindOf(const nlohmann::json& v);

// The top-level object of a text without its byte-order mark, with its layout when `syntax`
// is given: white space and comments alone give an empty object (and no layout).
Result<nlohmann::json> parseDocument(std::string_view text, Syntax* syntax);

// The edits of EditSet and of one step of EditRemove (the last of repeated members), on a
// text without its byte-order mark; in order of their offsets, none overlapping.
Result<std::vector<TextEdit>> planSet(std::string_view text, const KeyPath& path,
                                      const nlohmann::json& value);
// planSet on a text already read: its top-level object and layout.
Result<std::vector<TextEdit>> planSet(std::string_view text, const nlohmann::json& doc,
                                      const Syntax& syntax, const KeyPath& path,
                                      const nlohmann::json& value);
// `more`, when given, tells whether the object holds another member of that name.
Result<std::vector<TextEdit>> planRemove(std::string_view text, const KeyPath& path,
                                         bool* more = nullptr);

std::string applyEdits(std::string_view text, const std::vector<TextEdit>& edits);

}  // namespace quorvex::mcp
