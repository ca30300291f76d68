// The steps of the upserts, for the tests and the fuzz target.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "internal/base/error.h"

namespace quorvex::mcp {

// The document a file's content stands for: a leading byte-order mark is dropped; nothing
// left (or a top-level null) gives an empty object; otherwise the content must be one JSON
// object. The error is the parser's message (or says what the top level is instead).
Result<nlohmann::json> decode(std::string_view content);

// decode of the file's content; a missing file is an empty object. Parse errors come as
// "PATH: <message>", read errors unchanged.
Result<nlohmann::json> load(const std::string& path);

// Serializes the document (plus a final line feed) and replaces the file's content.
Error save(const std::string& path, const nlohmann::json& doc);

// The value itself when it is an object, else an empty object.
nlohmann::json asMap(nlohmann::json value);

// {"args": args, "command": command} plus "type" when `type` is not empty.
nlohmann::json quorvexEntry(const std::string& command, const std::vector<std::string>& args,
                            std::string_view type = {});

// The document changes of the upserts, without the file.
void upsertCursorDoc(nlohmann::json& root);
void upsertVSCodeDoc(nlohmann::json& root);
void upsertClaudeDesktopDoc(nlohmann::json& root, const std::string& command,
                            const std::vector<std::string>& args);

}  // namespace quorvex::mcp
