// The JSON reader and writer behind the MCP configuration files.
//
// Documents are nlohmann::json trees. Reading is strict JSON with a few rules that protect a
// user's file: invalid UTF-8 and unpaired surrogate escapes inside strings become U+FFFD
// (anything that is not JSON outside strings is a syntax error); a repeated key keeps its
// last value; an integer is kept exactly as written, however many digits it has; a number
// too large for a double is refused rather than turned into something else; nesting deeper
// than kMaxDepth is refused. Both directions work without recursion, so no input can
// exhaust the stack, and nothing here throws except std::bad_alloc.
//
// Writing follows one fixed format: two blanks of indentation per level, members sorted by
// the UTF-8 bytes of their keys, <, >, & and U+2028/U+2029 escaped, numbers in the shortest
// form that reads back to the same double (exponent form below 1e-6 and from 1e21 on).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "internal/base/error.h"

namespace quorvex::mcp {

// Deepest nesting of arrays and objects a document may have.
inline constexpr int kMaxDepth = 10000;

// Marks a binary value as the digits of an integer too large for 64 bits. JSON text never
// produces binary values, so such a value can only come from the reader.
inline constexpr std::uint8_t kRawNumberSubtype = 0x4e;

// Parses exactly one JSON value followed only by white space. The error text says what is
// wrong and where ("... at line L, column C"), for people.
Result<nlohmann::json> parseJSON(std::string_view text);

// The value in the fixed format, without a final line feed.
std::string writeJSON(const nlohmann::json& value);

}  // namespace quorvex::mcp
