#include "internal/mcp/entry.h"

#include <exception>

#include "internal/mcp/file.h"
#include "internal/mcp/json.h"
#include "internal/mcp/mcp_internal.h"
#include "internal/mcp/write.h"

namespace quorvex::mcp {
namespace {

using json = nlohmann::json;

constexpr const char* kEntryKey = "quorvex";
constexpr const char* kServerKeys[] = {"mcpServers", "servers"};

bool hasEntry(const json& doc) {
  for (const char* key : kServerKeys) {
    auto it = doc.find(key);
    if (it != doc.end() && it->is_object() && it->contains(kEntryKey)) return true;
  }
  return false;
}

template <typename Change>
Result<EntryState> stateOf(const std::string& path, Change change) {
  try {
    const FileContent file = readWhole(path);
    if (file.missing) return {EntryState::kAbsent, Error()};
    auto [doc, err] = load(path);
    if (err) return {EntryState::kAbsent, err};
    if (!hasEntry(doc)) return {EntryState::kAbsent, Error()};
    json changed = doc;
    change(changed);
    return {changed == doc ? EntryState::kCurrent : EntryState::kStale, Error()};
  } catch (const std::exception& e) {
    return {EntryState::kAbsent, Error(path + ": " + e.what())};
  }
}

}  // namespace

Result<EntryState> CursorState(const std::string& path) {
  return stateOf(path, [](json& doc) { upsertCursorDoc(doc); });
}

Result<EntryState> VSCodeState(const std::string& path) {
  return stateOf(path, [](json& doc) { upsertVSCodeDoc(doc); });
}

Result<EntryState> ClaudeDesktopState(const std::string& path, const std::string& command,
                                      const std::vector<std::string>& args) {
  return stateOf(path, [&](json& doc) { upsertClaudeDesktopDoc(doc, command, args); });
}

Result<bool> RemoveEntry(const std::string& path) {
  try {
    const FileContent file = readWhole(path);
    if (file.missing) return {false, Error()};
    if (file.err) return {false, file.err};
    auto [doc, err] = decode(file.data);
    if (err) return {false, Error::Wrap(path, err)};
    if (!hasEntry(doc)) return {false, Error()};
    for (const char* key : kServerKeys) {
      auto it = doc.find(key);
      if (it != doc.end() && it->is_object()) it->erase(kEntryKey);
    }
    std::string data = writeJSON(doc);
    data += '\n';
    return WriteConfig(path, file, data);
  } catch (const std::exception& e) {
    return {false, Error(path + ": " + e.what())};
  }
}

}  // namespace quorvex::mcp
