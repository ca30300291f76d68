// A stand-in for the format-preserving editor while it is being written: strict JSON only,
// rewritten in the fixed format. Comments and trailing commas are refused.
#include <exception>

#include "internal/mcp/edit.h"
#include "internal/mcp/file.h"
#include "internal/mcp/json.h"
#include "internal/mcp/mcp_internal.h"

namespace quorvex::mcp {

using json = nlohmann::json;

Result<std::optional<json>> ReadMember(const std::string& file, const KeyPath& path) {
  auto [doc, err] = load(file);
  if (err) return {std::nullopt, err};
  const json* at = &doc;
  for (const std::string& k : path) {
    if (!at->is_object() || !at->contains(k)) return {std::nullopt, {}};
    at = &(*at)[k];
  }
  return {*at, {}};
}

Result<bool> SetInFile(const std::string& file, const KeyPath& path, const json& value, bool) {
  try {
    FileContent old = readWhole(file);
    if (old.err) return {false, old.err};
    auto [doc, err] = decode(old.data);
    if (err) return {false, Error::Wrap(file, err)};
    json* at = &doc;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      json& next = (*at)[path[i]];
      if (next.is_null()) next = json::object();
      if (!next.is_object()) return {false, Error(file + ": \"" + path[i] + "\" is not an object")};
      at = &next;
    }
    (*at)[path.back()] = value;
    std::string data = writeJSON(doc) + "\n";
    if (!old.missing && data == old.data) return {false, {}};
    Error w = replaceFile(file, data);
    return {w.ok(), w};
  } catch (const std::exception& e) {
    return {false, Error(file + ": " + e.what())};
  }
}

Result<bool> RemoveFromFile(const std::string& file, const KeyPath& path) {
  auto [doc, err] = load(file);
  if (err) return {false, err};
  json* at = &doc;
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    if (!at->is_object() || !at->contains(path[i])) return {false, {}};
    at = &(*at)[path[i]];
  }
  if (!at->is_object() || at->erase(path.back()) == 0) return {false, {}};
  Error w = save(file, doc);
  return {w.ok(), w};
}

}  // namespace quorvex::mcp
