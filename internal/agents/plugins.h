// The Quorvex plug-in in Claude Code and Codex: what their own tools say is installed, and
// taking it out again through them.
//
// The state comes from the tools' list commands (`plugin marketplace list --json`, `plugin
// list --json`), not from the files they keep (~/.claude/settings.json and plugins/*.json,
// Codex's config.toml): the tools merge several settings scopes and their files' formats
// are theirs to change, while the JSON of the list commands is meant for programs. Removal
// runs their remove commands: the plug-in first (Codex keeps a plug-in's record when only
// its marketplace goes), then the marketplace; each only when the state says it is there,
// so a second removal runs nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "internal/agents/agents.h"
#include "internal/base/error.h"

namespace quorvex::agents {

enum class PluginTool { kClaude, kCodex };

struct PluginState {
  bool marketplace = false;  // the "quorvex" marketplace is configured
  bool installed = false;    // the plug-in "quorvex-mcp@quorvex" is installed
  bool enabled = false;      // ... and enabled
  // Connected: all three; repair: the marketplace or the plug-in without the rest.
  Link link() const;
};

// The state from the list commands' standard output. Output that is not the JSON they print
// is an error naming the command.
Result<PluginState> parsePluginState(PluginTool tool, std::string_view marketplaces,
                                     std::string_view plugins);
// Runs the two list commands of the tool (its path).
Result<PluginState> readPluginState(PluginTool tool, const std::string& path);
// The tool's remove commands for what `state` has; the first failure is the error.
Error removePlugin(PluginTool tool, const std::string& path, const PluginState& state,
                   const std::function<void(const std::string&)>& progress);

}  // namespace quorvex::agents
