// New text for the editor: the project's fixed format (json.h), laid out the way the file at
// hand is: its indent unit and nesting, its line ends, or on one line for a one-line file.
#include <string>
#include <string_view>

#include "internal/mcp/edit_text.h"
#include "internal/mcp/json.h"

namespace quorvex::mcp {

using json = nlohmann::json;

std::string quotedKey(const std::string& key) {
  return writeJSON(json(key));
}

// The fixed format has two blanks per level and a line feed between lines; a string never
// holds a raw line feed, so each line's leading blanks are its indentation alone.
std::string layOut(const json& value, const Layout& layout, std::string_view base) {
  std::string pretty = writeJSON(value);
  std::string out;
  out.reserve(pretty.size() + pretty.size() / 8);
  size_t pos = 0;
  bool first = true;
  while (pos <= pretty.size()) {
    size_t eol = pretty.find('\n', pos);
    if (eol == std::string::npos) eol = pretty.size();
    std::string_view line(pretty.data() + pos, eol - pos);
    if (!first) {
      size_t blanks = line.find_first_not_of(' ');
      if (blanks == std::string_view::npos) blanks = line.size();
      out += layout.eol;
      out += base;
      for (size_t i = 0; i < blanks / 2; ++i) out += layout.unit;
      line.remove_prefix(blanks);
    }
    out += line;
    first = false;
    pos = eol + 1;
  }
  return out;
}

std::string oneLine(const json& value, bool spaced) {
  std::string pretty = writeJSON(value);
  std::string out;
  out.reserve(pretty.size());
  bool in_string = false;
  for (size_t i = 0; i < pretty.size(); ++i) {
    char c = pretty[i];
    if (in_string) {
      out += c;
      if (c == '\\') {
        out += pretty[++i];
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '\n') {
      while (i + 1 < pretty.size() && pretty[i + 1] == ' ') ++i;
      if (spaced && !out.empty() && out.back() == ',') out += ' ';
      continue;
    }
    if (c == ' ' && !spaced) continue;  // the blank after a key's colon
    if (c == '"') in_string = true;
    out += c;
  }
  return out;
}

}  // namespace quorvex::mcp
