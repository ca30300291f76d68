// The layout of a JSON or JSONC text, as the editor needs it: where every object and array
// begins and ends and, for objects, where each member's key, value and comma are. Comments
// are not listed: they lie between the tokens, and the editor finds them by scanning there.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::mcp {

inline constexpr size_t kNone = static_cast<size_t>(-1);

struct Syntax {
  struct Member {
    std::string key;
    size_t key_start = 0;    // the opening quote of the key
    size_t value_start = 0;  // the first byte of the value
    size_t value_end = 0;    // one past its last byte
    size_t node = kNone;     // the value's entry in `nodes` when it is an object or array
    size_t comma = kNone;    // the comma after the member, when there is one
  };
  struct Node {
    bool object = false;
    size_t start = 0;             // the opening brace or bracket
    size_t end = 0;               // one past the closing one
    std::vector<Member> members;  // objects only, in the order of the text, repeats kept
  };
  std::vector<Node> nodes;  // the first one is the top-level value when that is a container
};

// Reads one value, strict JSON or JSONC (line and block comments, trailing commas), with the
// strict reader's rules otherwise; fills `syntax` when given.
Result<nlohmann::json> readDocument(std::string_view text, bool jsonc, Syntax* syntax);

// The position after the white space and comments from `pos` on. With `one_line`, stops at a
// line end and does not enter a block comment that spans lines. An unterminated block
// comment is not skipped.
size_t skipTrivia(std::string_view text, size_t pos, bool one_line = false);

}  // namespace quorvex::mcp
