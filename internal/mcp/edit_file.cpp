// The editor on files: read, edit, and the safe write of write.h when the text changed.
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "internal/mcp/edit.h"
#include "internal/mcp/edit_internal.h"
#include "internal/mcp/file.h"
#include "internal/mcp/json.h"
#include "internal/mcp/write.h"

namespace quorvex::mcp {

using json = nlohmann::json;

Result<std::optional<json>> ReadMember(const std::string& file, const KeyPath& path) {
  using Member = Result<std::optional<json>>;
  try {
    FileContent content = readWhole(file);
    if (content.err) return Member{std::nullopt, content.err};
    if (content.missing) return Member{std::nullopt, {}};
    auto [doc, err] = parseJSONC(content.data);
    if (err) return Member{std::nullopt, Error::Wrap(file, err)};
    json* at = &doc;
    for (const auto& key : path) {
      if (!at->is_object()) return Member{std::nullopt, {}};
      auto it = at->find(key);
      if (it == at->end()) return Member{std::nullopt, {}};
      at = &*it;
    }
    return Member{std::move(*at), {}};
  } catch (const std::exception& e) {
    return Member{std::nullopt, Error(file + ": " + e.what())};
  }
}

Result<bool> SetInFile(const std::string& file, const KeyPath& path, const json& value,
                       bool strict) {
  try {
    FileContent content = readWhole(file);
    if (content.err) return {false, content.err};
    if (strict && !IsStrictJSON(content.data)) {
      return {false, Error::Wrap(file, parseJSON(dropBOM(content.data)).err)};
    }
    auto [text, err] = EditSet(content.data, path, value);
    if (err) return {false, Error::Wrap(file, err)};
    if (text == content.data && !content.missing) return {false, {}};
    return WriteConfig(file, content, text);
  } catch (const std::exception& e) {
    return {false, Error(file + ": " + e.what())};
  }
}

Result<bool> RemoveFromFile(const std::string& file, const KeyPath& path) {
  try {
    FileContent content = readWhole(file);
    if (content.err) return {false, content.err};
    if (content.missing) return {false, {}};
    auto [text, err] = EditRemove(content.data, path);
    if (err) return {false, Error::Wrap(file, err)};
    if (text == content.data) return {false, {}};
    return WriteConfig(file, content, text);
  } catch (const std::exception& e) {
    return {false, Error(file + ": " + e.what())};
  }
}

}  // namespace quorvex::mcp
