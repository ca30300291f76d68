// What the real tools print, captured once from @anthropic-ai/claude-code 2.1.358 and
// @openai/codex 0.177.4 installed from npm into a temporary prefix, with a temporary home
// whose git configuration served the agent kit's repository from a local copy (the home's
// path is replaced by /home/user). States: nothing; the marketplace added; the plug-in
// installed; the plug-in disabled (Claude Code's `plugin disable`; Codex's config.toml with
// `enabled = false`). Removal: the standard output of the remove commands with --json.
#pragma once

#include <string_view>

namespace quorvex::agents::captured {

inline constexpr std::string_view kClaudeMarketplacesNone = R"qx([]
)qx";

inline constexpr std::string_view kClaudeMarketplacesOurs = R"qx([
  {
    "name": "quorvex",
    "source": "github",
    "repo": "quorvex/quorvex-agent-kit",
    "installLocation": "/home/user/.claude/plugins/marketplaces/quorvex"
  }
]
)qx";

inline constexpr std::string_view kClaudePluginsNone = R"qx([
  {
    "id": "cc-plugin-agents-md@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "hasUserConfig": true,
    "displayName": "AGENTS.md",
    "summary": "AGENTS.md as project instructions",
    "category": "model-input",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-flag-gate@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Plugin feature flags",
    "summary": "Limits flags to official plugins",
    "category": "background",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-flag@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Steady feature flags",
    "summary": "Keeps a flag the same all session",
    "category": "background",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-plugin-authoring@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Plugin authoring",
    "summary": "How to write and debug plugins",
    "category": "skills-and-agents",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-privacy@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "hasUserConfig": true,
    "displayName": "Privacy",
    "summary": "Blocks your email as a client ID",
    "category": "security",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-verbs@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Spinner verbs",
    "summary": "The words beside the spinner",
    "category": "interface",
    "defaultEnabled": true
  }
]
)qx";

inline constexpr std::string_view kClaudePluginsConnected = R"qx([
  {
    "id": "quorvex-mcp@quorvex",
    "version": "1.0.0",
    "scope": "user",
    "enabled": true,
    "installPath": "/home/user/.claude/plugins/cache/quorvex/quorvex-mcp/1.0.0",
    "installedAt": "2027-01-03T20:00:21.936Z",
    "lastUpdated": "2027-01-03T20:00:21.936Z",
    "mcpServers": {
      "quorvex": {
        "command": "npx",
        "args": [
          "-y",
          "@quorvex/mcp-server"
        ]
      }
    },
    "mcpServerNamespace": "quorvex-mcp",
    "projectEnabled": false
  },
  {
    "id": "cc-plugin-agents-md@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "hasUserConfig": true,
    "displayName": "AGENTS.md",
    "summary": "AGENTS.md as project instructions",
    "category": "model-input",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-flag-gate@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Plugin feature flags",
    "summary": "Limits flags to official plugins",
    "category": "background",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-flag@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Steady feature flags",
    "summary": "Keeps a flag the same all session",
    "category": "background",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-plugin-authoring@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Plugin authoring",
    "summary": "How to write and debug plugins",
    "category": "skills-and-agents",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-privacy@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "hasUserConfig": true,
    "displayName": "Privacy",
    "summary": "Blocks your email as a client ID",
    "category": "security",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-verbs@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Spinner verbs",
    "summary": "The words beside the spinner",
    "category": "interface",
    "defaultEnabled": true
  }
]
)qx";

inline constexpr std::string_view kClaudePluginsDisabled = R"qx([
  {
    "id": "quorvex-mcp@quorvex",
    "version": "1.0.0",
    "scope": "user",
    "enabled": false,
    "installPath": "/home/user/.claude/plugins/cache/quorvex/quorvex-mcp/1.0.0",
    "installedAt": "2027-01-03T20:00:21.936Z",
    "lastUpdated": "2027-01-03T20:00:21.936Z",
    "mcpServers": {
      "quorvex": {
        "command": "npx",
        "args": [
          "-y",
          "@quorvex/mcp-server"
        ]
      }
    },
    "mcpServerNamespace": "quorvex-mcp",
    "projectEnabled": false
  },
  {
    "id": "cc-plugin-agents-md@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "hasUserConfig": true,
    "displayName": "AGENTS.md",
    "summary": "AGENTS.md as project instructions",
    "category": "model-input",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-flag-gate@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Plugin feature flags",
    "summary": "Limits flags to official plugins",
    "category": "background",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-flag@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Steady feature flags",
    "summary": "Keeps a flag the same all session",
    "category": "background",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-plugin-authoring@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Plugin authoring",
    "summary": "How to write and debug plugins",
    "category": "skills-and-agents",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-privacy@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "hasUserConfig": true,
    "displayName": "Privacy",
    "summary": "Blocks your email as a client ID",
    "category": "security",
    "defaultEnabled": true
  },
  {
    "id": "cc-plugin-verbs@builtin",
    "version": "unknown",
    "scope": "user",
    "enabled": true,
    "displayName": "Spinner verbs",
    "summary": "The words beside the spinner",
    "category": "interface",
    "defaultEnabled": true
  }
]
)qx";

inline constexpr std::string_view kClaudeUninstallOK =
    R"qx({"command":"uninstall","outcome":"ok","plugin":"quorvex-mcp@quorvex","pluginId":"quorvex-mcp@quorvex","scope":"user","keptData":false,"message":"Successfully uninstalled plugin: quorvex-mcp (scope: user)"}
)qx";

inline constexpr std::string_view kClaudeMarketplaceRemoveOK =
    R"qx({"command":"marketplace-remove","outcome":"ok","marketplace":"quorvex","message":"Successfully removed marketplace: quorvex"}
)qx";

inline constexpr std::string_view kCodexMarketplacesNone = R"qx({
  "marketplaces": []
}
)qx";

inline constexpr std::string_view kCodexMarketplacesOurs = R"qx({
  "marketplaces": [
    {
      "name": "quorvex",
      "root": "/home/user/.codex/.tmp/marketplaces/quorvex",
      "marketplaceSource": {
        "sourceType": "git",
        "source": "https://github.com/quorvex/quorvex-agent-kit.git"
      }
    }
  ]
}
)qx";

inline constexpr std::string_view kCodexPluginsNone = R"qx({
  "installed": [],
  "available": []
}
)qx";

inline constexpr std::string_view kCodexPluginsConnected = R"qx({
  "installed": [
    {
      "pluginId": "quorvex-mcp@quorvex",
      "name": "quorvex-mcp",
      "marketplaceName": "quorvex",
      "version": "1.0.0",
      "installed": true,
      "enabled": true,
      "source": {
        "source": "local",
        "path": "/home/user/.codex/.tmp/marketplaces/quorvex/plugins/quorvex-mcp"
      },
      "marketplaceSource": {
        "sourceType": "git",
        "source": "https://github.com/quorvex/quorvex-agent-kit.git"
      },
      "installPolicy": "AVAILABLE",
      "authPolicy": "ON_INSTALL"
    }
  ],
  "available": []
}
)qx";

inline constexpr std::string_view kCodexPluginsDisabled = R"qx({
  "installed": [
    {
      "pluginId": "quorvex-mcp@quorvex",
      "name": "quorvex-mcp",
      "marketplaceName": "quorvex",
      "version": "1.0.0",
      "installed": true,
      "enabled": false,
      "source": {
        "source": "local",
        "path": "/home/user/.codex/.tmp/marketplaces/quorvex/plugins/quorvex-mcp"
      },
      "marketplaceSource": {
        "sourceType": "git",
        "source": "https://github.com/quorvex/quorvex-agent-kit.git"
      },
      "installPolicy": "AVAILABLE",
      "authPolicy": "ON_INSTALL"
    }
  ],
  "available": []
}
)qx";

inline constexpr std::string_view kCodexRemoveOK = R"qx({
  "pluginId": "quorvex-mcp@quorvex",
  "name": "quorvex-mcp",
  "marketplaceName": "quorvex"
}
)qx";

inline constexpr std::string_view kCodexMarketplaceRemoveOK = R"qx({
  "marketplaceName": "quorvex",
  "installedRoot": "/home/user/.codex/.tmp/marketplaces/quorvex"
}
)qx";

// Removing what is not there. Claude Code prints a JSON line on standard output and a
// line on standard error, and exits 1 for both; Codex's plugin remove exits 0 whether or not
// the plug-in was there, its marketplace remove exits 1 with a line on standard error.
inline constexpr std::string_view kClaudeUninstallAbsent =
    R"qx({"command":"uninstall","outcome":"failed","plugin":"quorvex-mcp@quorvex","scope":"user","message":"Plugin \"quorvex-mcp@quorvex\" not found in installed plugins","failureCode":"not_installed"}
)qx";
inline constexpr std::string_view kClaudeMarketplaceRemoveAbsent =
    R"qx({"command":"marketplace-remove","marketplace":"quorvex","outcome":"failed","message":"Marketplace 'quorvex' not found","failureCode":"not_configured"}
)qx";
inline constexpr std::string_view kCodexMarketplaceRemoveAbsentErr =
    "Error: marketplace `quorvex` is not configured or installed\n";

}  // namespace quorvex::agents::captured
