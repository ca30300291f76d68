// The format-preserving editor of JSON and JSONC configuration files.
//
// Files that people edit by hand (VS Code's mcp.json, Zed's settings.json, OpenCode's
// opencode.jsonc, ...) carry comments, trailing commas and an order and layout of their own.
// The editor reads such a text into a tree that knows the byte range of every value, member,
// comment and separator, and turns one change (set a member at a path of object keys, or
// remove one) into the smallest text edit: every byte outside the changed member, its
// separator and its own line stays as it was. New text follows the file: its indent unit,
// its line ends (LF or CRLF), whether it ends with a newline, its trailing-comma style; a new
// member goes last in its object; a missing parent object is created at the shallowest point;
// a byte-order mark stays.
//
// Repeated keys: an app reads the last one, so the last is edited and the others are left.
// Reading has the limits of the strict reader (json.h: depth, numbers, invalid UTF-8).
//
// Errors, for people: the parser's message with its line and column; "PATH: <message>" from
// the file functions; a parent on the path that is not an object names the path
// ("\"mcpServers\" is an array, not an object"). On any error nothing is written.
// Safe from any thread; nothing guards against another program writing the same file.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::mcp {

// A path of object keys from the document's top-level object.
using KeyPath = std::vector<std::string>;

// Whether the text is strict JSON: no comments, no trailing commas (a BOM and surrounding
// white space allowed). Empty text counts as strict (an empty file is an empty object).
bool IsStrictJSON(std::string_view text);

// The document as a tree: JSONC (line and block comments, trailing commas) with the strict
// reader's rules otherwise. Empty text (or only white space and comments) gives an empty
// object; a top level that is not an object is an error.
Result<nlohmann::json> parseJSONC(std::string_view text);

// The text with the member at `path` set to `value` (inserted last when absent, replaced
// when present); when the member already holds an equal value, in whatever layout, the text
// is returned as it was.
Result<std::string> EditSet(std::string_view text, const KeyPath& path,
                            const nlohmann::json& value);
// The text with the member at `path` removed, with its separator and, when it stood on lines
// of its own, those lines (a comment at the end of its last line goes with it; comments on
// the lines before it stay). Repeated members of that name are all removed, since an earlier
// one would be read once the last is gone. Removing a member that EditSet added gives back
// the text from before. A path that is absent, or whose parent is not an object, returns
// the text as it was.
Result<std::string> EditRemove(std::string_view text, const KeyPath& path);

// The member at `path` of the file, or nullopt when the file, a parent or the member is
// absent. A file that cannot be read or parsed is an error.
Result<std::optional<nlohmann::json>> ReadMember(const std::string& file, const KeyPath& path);

// EditSet on the file's content (a missing file starts from nothing and is created with its
// folders), written through the safe write only when the text changed. `strict`: a file that
// is not strict JSON is refused and left untouched (for apps that read strict JSON only).
// Returns whether the file was written.
Result<bool> SetInFile(const std::string& file, const KeyPath& path, const nlohmann::json& value,
                       bool strict = false);
// EditRemove on the file's content, written only when something was removed. A missing file
// is nothing to remove. Returns whether the file was written.
Result<bool> RemoveFromFile(const std::string& file, const KeyPath& path);

}  // namespace quorvex::mcp
