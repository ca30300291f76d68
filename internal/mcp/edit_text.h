// How new text is written into a file that has a layout of its own.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quorvex::mcp {

struct Layout {
  std::string eol = "\n";   // the file's line end
  std::string unit = "  ";  // one level of indentation
};

// A key as a JSON string.
std::string quotedKey(const std::string& key);

// The value in the fixed format over several lines: each line after the first starts with
// `base` and one `unit` per nesting level, lines end with `eol`; no line end at the end.
std::string layOut(const nlohmann::json& value, const Layout& layout, std::string_view base);

// The value on one line: with `spaced`, a blank after each colon and comma, else none.
std::string oneLine(const nlohmann::json& value, bool spaced);

}  // namespace quorvex::mcp
