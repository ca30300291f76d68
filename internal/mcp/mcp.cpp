#include "internal/mcp/mcp.h"

#include <exception>
#include <utility>

#include "internal/config/config.h"
#include "internal/mcp/edit_internal.h"
#include "internal/mcp/file.h"
#include "internal/mcp/json.h"
#include "internal/mcp/mcp_internal.h"
#include "internal/mcp/write.h"
#include "internal/pathx/pathx.h"

namespace quorvex::mcp {

using json = nlohmann::json;

namespace {

constexpr std::string_view kEntryKey = "quorvex";

// servers = asMap(root[key]); servers["quorvex"] = entry; root[key] = servers. The old
// members are moved, never copied: a deep document costs no stack and no second copy.
void putEntry(json& root, std::string_view key, json entry) {
  // operator[] adds a null member when the key is absent, and asMap then turns that null into an
  // empty object. The reference stays valid because nothing else is inserted into root before the
  // assignment below.
  json& slot = root[std::string(key)];
  json servers = asMap(std::move(slot));
  // Replaces an existing entry as a whole, so a second run ends with the same document and members
  // added inside the old entry are not merged.
  servers[std::string(kEntryKey)] = std::move(entry);
  slot = std::move(servers);
}

// The document read from `file`, the content of `path`.
Result<json> loadFrom(const std::string& path, const FileContent& file) {
  if (file.err) return {json::object(), file.err};
  auto res = decode(file.data);
  // Parser messages carry only a line and column, so the path is added here; a read error is
  // passed on as it is.
  if (res.err) res.err = Error::Wrap(path, res.err);
  return res;
}

// VS Code's file in JSONC (comments, trailing commas), which VS Code reads as its own: the
// entry goes in through the editor and every other byte stays. The servers object is chosen
// and a servers member that is not an object replaced as in the whole rewrite. The text is
// read once, for the choice and the edit.
Error upsertVSCodeInPlace(const std::string& path, const FileContent& file) {
  std::string_view body = dropBOM(file.data);
  Syntax syntax;
  auto [doc, err] = parseDocument(body, &syntax);
  if (err) return Error::Wrap(path, err);
  bool legacy = doc.contains("mcpServers") && !doc.contains("servers");
  std::string key = legacy ? "mcpServers" : "servers";
  json entry = quorvexEntry("npx", ServerArgs(), legacy ? "" : "stdio");
  auto [edits, eerr] =
      doc.contains(key) && !doc[key].is_object()
          ? planSet(body, doc, syntax, {key}, json{{std::string(kEntryKey), std::move(entry)}})
          : planSet(body, doc, syntax, {key, std::string(kEntryKey)}, entry);
  if (eerr) return Error::Wrap(path, eerr);
  if (edits.empty()) return {};
  std::string text(file.data.substr(0, file.data.size() - body.size()));
  text += applyEdits(body, edits);
  return WriteConfig(path, file, text).err;
}

// The whole rewrite of a strict JSON file (or of one that is not even JSONC, which fails);
// `jsonc`: a file in JSONC is edited in place instead (VS Code).
template <typename Change>
Error upsert(const std::string& path, const std::string& seed, Change change, bool jsonc = false) {
  try {
    FileContent file = readWhole(path);
    auto [doc, err] =
        file.missing && !seed.empty() ? loadFrom(seed, readWhole(seed)) : loadFrom(path, file);
    // Only a file that fails as strict JSON can be JSONC; blank text stays the strict error.
    // For an app that reads JSONC, the fault in a file that is not even that is the one the
    // JSONC reader finds (a comment is none).
    if (err && jsonc && !file.err &&
        dropBOM(file.data).find_first_not_of(" \t\r\n") != std::string_view::npos) {
      return upsertVSCodeInPlace(path, file);
    }
    if (err) return err;
    change(doc);
    std::string data = writeJSON(doc);
    data += '\n';
    return WriteConfig(path, file, data).err;
  } catch (const std::exception& e) {
    return Error(path + ": " + e.what());
  }
}

}  // namespace

std::vector<std::string> ServerArgs() {
  return {"-y", std::string(kPackage)};
}

Result<json> decode(std::string_view content) {
  content = dropBOM(content);
  if (content.empty()) return {json::object(), {}};
  auto [doc, err] = parseJSON(content);
  if (err) return {json::object(), err};
  if (doc.is_null()) return {json::object(), {}};
  if (!doc.is_object()) {
    return {json::object(),
            Error(std::string("the top level is ") + kindOf(doc) + ", not an object")};
  }
  return {std::move(doc), {}};
}

Result<json> load(const std::string& path) {
  return loadFrom(path, readWhole(path));
}

Error save(const std::string& path, const json& doc) {
  std::string data = writeJSON(doc);
  data += '\n';
  return WriteConfig(path, readWhole(path), data).err;
}

json asMap(json value) {
  return value.is_object() ? std::move(value) : json::object();
}

json quorvexEntry(const std::string& command, const std::vector<std::string>& args,
                  std::string_view type) {
  json entry = json::object();
  entry["command"] = command;
  entry["args"] = args;
  if (!type.empty()) entry["type"] = std::string(type);
  return entry;
}

void upsertCursorDoc(json& root) {
  putEntry(root, "mcpServers", quorvexEntry("npx", ServerArgs()));
}

void upsertVSCodeDoc(json& root) {
  // The choice is stable over repeated runs: a file with neither member gets "servers", which
  // leads to the same branch the next time.
  if (root.contains("mcpServers") && !root.contains("servers")) {
    putEntry(root, "mcpServers", quorvexEntry("npx", ServerArgs()));
  } else {
    putEntry(root, "servers", quorvexEntry("npx", ServerArgs(), "stdio"));
  }
}

void upsertClaudeDesktopDoc(json& root, const std::string& command,
                            const std::vector<std::string>& args) {
  putEntry(root, "mcpServers", quorvexEntry(command, args));
}

std::string CursorPath() {
  return config::Home({".cursor", "mcp.json"});
}

std::string VSCodePath() {
  return pathx::Join({config::RoamingDir(), "Code", "User", "mcp.json"});
}

Error UpsertCursor(const std::string& path) {
  return upsert(path, {}, [](json& doc) { upsertCursorDoc(doc); });
}

Error UpsertVSCode(const std::string& path) {
  return upsert(
      path, {}, [](json& doc) { upsertVSCodeDoc(doc); }, true);
}

Error UpsertClaudeDesktop(const std::string& path, const std::string& command,
                          const std::vector<std::string>& args, const std::string& seed) {
  return upsert(path, seed, [&](json& doc) { upsertClaudeDesktopDoc(doc, command, args); });
}

Error UpsertClaudeDesktop(const std::string& path, const std::string& npx) {
  // npx is a batch script on Windows, which is why cmd /c starts it. No seed is passed, so a
  // missing file starts as an empty object.
  return UpsertClaudeDesktop(path, "cmd", {"/c", npx, "-y", std::string(kPackage)});
}

}  // namespace quorvex::mcp
