#include "internal/mcp/entry.h"

#include <exception>

#include "internal/mcp/edit.h"
#include "internal/mcp/file.h"
#include "internal/mcp/mcp_internal.h"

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
    if (file.err) return {EntryState::kAbsent, file.err};
    // JSONC as well: VS Code's file may hold comments, and the editor keeps them.
    auto [doc, err] = parseJSONC(file.data);
    if (err) return {EntryState::kAbsent, Error::Wrap(path, err)};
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
  bool wrote = false;
  for (const char* key : kServerKeys) {
    // Each removal is the editor's smallest edit: every other byte of the file stays. A
    // servers member that is missing, not an object or without our entry is left unwritten.
    Result<bool> r = RemoveFromFile(path, {key, kEntryKey});
    if (r.err) return {wrote, r.err};
    wrote = wrote || r.value;
  }
  return {wrote, Error()};
}

}  // namespace quorvex::mcp
