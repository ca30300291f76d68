#include "internal/agents/plugins.h"

#include <nlohmann/json.hpp>

#include <exception>

#include "internal/run/run.h"

namespace quorvex::agents {
namespace {

using json = nlohmann::json;

constexpr const char* kMarketplace = "quorvex";
constexpr const char* kPlugin = "quorvex-mcp@quorvex";

std::string toolName(PluginTool tool) {
  return tool == PluginTool::kClaude ? "claude" : "codex";
}

// The array the command prints: the document itself (Claude Code) or its member (Codex).
const json& listOf(const json& doc, const char* member) {
  static const json empty = json::array();
  if (member == nullptr) return doc.is_array() ? doc : empty;
  auto it = doc.find(member);
  return it != doc.end() && it->is_array() ? *it : empty;
}

std::string stringAt(const json& item, const char* key) {
  auto it = item.find(key);
  return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Result<json> parse(std::string_view out, const std::string& command) {
  json doc = json::parse(out, nullptr, false);
  if (doc.is_discarded() || !(doc.is_array() || doc.is_object())) {
    return {json(), Error(command + " printed no JSON list")};
  }
  return {std::move(doc), Error()};
}

}  // namespace

Link PluginState::link() const {
  if (marketplace && installed && enabled) return Link::kConnected;
  return marketplace || installed ? Link::kRepair : Link::kNotConnected;
}

Result<PluginState> parsePluginState(PluginTool tool, std::string_view marketplaces,
                                     std::string_view plugins) {
  const std::string name = toolName(tool);
  const bool claude = tool == PluginTool::kClaude;
  auto [mkts, err] = parse(marketplaces, name + " plugin marketplace list --json");
  if (err) return {{}, err};
  auto [list, err2] = parse(plugins, name + " plugin list --json");
  if (err2) return {{}, err2};
  PluginState st;
  for (const json& m : listOf(mkts, claude ? nullptr : "marketplaces")) {
    if (m.is_object() && stringAt(m, "name") == kMarketplace) st.marketplace = true;
  }
  for (const json& p : listOf(list, claude ? nullptr : "installed")) {
    if (!p.is_object() || stringAt(p, claude ? "id" : "pluginId") != kPlugin) continue;
    // Codex lists installed plug-ins with "installed": true; Claude Code lists only those.
    if (!claude && !p.value("installed", false)) continue;
    st.installed = true;
    st.enabled = p.value("enabled", false);
  }
  return {st, Error()};
}

Result<PluginState> readPluginState(PluginTool tool, const std::string& path) {
  Result<std::string> mkts = run::Output(path, {"plugin", "marketplace", "list", "--json"});
  if (mkts.err) return {{}, mkts.err};
  Result<std::string> list = run::Output(path, {"plugin", "list", "--json"});
  if (list.err) return {{}, list.err};
  try {
    return parsePluginState(tool, mkts.value, list.value);
  } catch (const std::exception& e) {
    return {{}, Error(toolName(tool) + " plugin list: " + e.what())};
  }
}

Error removePlugin(PluginTool tool, const std::string& path, const PluginState& state,
                   const std::function<void(const std::string&)>& progress) {
  const bool claude = tool == PluginTool::kClaude;
  if (state.installed) {
    progress("Removing the Quorvex plugin…");
    Error err = claude ? run::Run(path, {"plugin", "uninstall", kPlugin, "--scope", "user"})
                       : run::Run(path, {"plugin", "remove", kPlugin});
    if (err) return err;
  }
  if (state.marketplace) {
    progress("Removing the Quorvex marketplace…");
    if (Error err = run::Run(path, {"plugin", "marketplace", "remove", kMarketplace})) return err;
  }
  return Error();
}

}  // namespace quorvex::agents
