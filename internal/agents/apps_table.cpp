// The apps configured through a file, one record each, in the order the selection screen
// lists them. Facts come from each app's own documentation or source; see the README's table
// for the sources and what is not confirmed.
#include "internal/agents/apps.h"
#include "internal/agents/paths.h"
#include "internal/agents/settings.h"
#include "internal/base/env.h"
#include "internal/config/config.h"
#include "internal/pathx/pathx.h"

namespace quorvex::agents {
namespace {

using json = nlohmann::json;
using Args = std::vector<std::string>;
using Paths = std::vector<std::string>;

std::string local(std::initializer_list<std::string_view> rest) {
  std::vector<std::string> all{env::Get("LOCALAPPDATA")};
  all.insert(all.end(), rest.begin(), rest.end());
  return pathx::Join(all);
}

// A variable that moves an app's folder, else the folder in the home directory.
std::string homeOr(std::string_view var, std::string_view folder) {
  std::string moved = env::Get(var);
  return moved.empty() ? config::Home({folder}) : moved;
}

json plain(const std::string& command, const Args& args) {
  return {{"command", command}, {"args", args}};
}

// The entry plus "disabled": false, for apps whose own entries carry it (a run after the user
// switched the server off switches it on again, as asked).
json enabled(const std::string& command, const Args& args) {
  json e = plain(command, args);
  e["disabled"] = false;
  return e;
}

// Cline's settings after its move out of the extension: CLINE_MCP_SETTINGS_PATH, else
// CLINE_DATA_DIR's settings folder, else CLINE_DIR's (~/.cline by default) data folder.
std::string clineFile() {
  if (std::string p = env::Get("CLINE_MCP_SETTINGS_PATH"); !p.empty()) return p;
  if (std::string d = env::Get("CLINE_DATA_DIR"); !d.empty()) {
    return pathx::Join({d, "settings", "cline_mcp_settings.json"});
  }
  return pathx::Join(
      {homeOr("CLINE_DIR", ".cline"), "data", "settings", "cline_mcp_settings.json"});
}

constexpr std::string_view kClineExt = "saoudrizwan.claude-dev";
constexpr std::string_view kRooExt = "rooveterinaryinc.roo-cline";
constexpr std::string_view kContinueExt = "continue.continue";

// The extension's file in every host where the extension is found.
Paths extensionFiles(std::string_view ext, std::string_view name) {
  Paths out;
  for (const Host& h : hostsWith(ext)) {
    out.push_back(pathx::Join({globalStorage(h, ext), "settings", std::string(name)}));
  }
  return out;
}

std::string zedDir() {
  return onWindows() ? pathx::Join({config::RoamingDir(), "Zed"})
                     : pathx::Join({xdgConfig(), "zed"});
}

// OpenCode merges config.json, opencode.json and opencode.jsonc of its folder: an existing
// opencode.jsonc gets the entry, else opencode.json.
std::string opencodeFile() {
  const std::string dir = pathx::Join({xdgConfig(), "opencode"});
  const std::string jsonc = pathx::Join({dir, "opencode.jsonc"});
  if (!glob(jsonc).empty()) return jsonc;
  return pathx::Join({dir, "opencode.json"});
}

std::string geminiHome() {
  return homeOr("GEMINI_CLI_HOME", "");
}

std::string continueDir() {
  return homeOr("CONTINUE_GLOBAL_DIR", ".continue");
}

std::vector<FileApp> table() {
  std::vector<FileApp> t;
  t.push_back({
      .id = "windsurf",
      .name = "Windsurf",
      .download = std::string(settings::kWindsurfDownload),
      .folders =
          [] {
            return Paths{config::Home({".codeium", "windsurf"})};
          },
      .programs = {"windsurf"},
      .files =
          [] {
            return Paths{config::Home({".codeium", "windsurf", "mcp_config.json"})};
          },
      .format = Format::kJSON,
      .servers = {"mcpServers"},
      .entry = plain,
      .windows = StartForm::kCmdC,
      .program =
          [] {
            return Paths{local({"Programs", "Windsurf", "Windsurf.exe"}),
                         pathx::Join({env::Get("ProgramFiles"), "Windsurf", "Windsurf.exe"}),
                         "/usr/share/windsurf/windsurf"};
          },
      .blurb = "Adds Quorvex to Windsurf\u2019s MCP servers",
  });
  t.push_back({
      .id = "gemini",
      .name = "Gemini CLI",
      .download = std::string(settings::kGeminiDownload),
      .folders =
          [] {
            return Paths{pathx::Join({geminiHome(), ".gemini", "settings.json"})};
          },
      .programs = {"gemini"},
      .files =
          [] {
            return Paths{pathx::Join({geminiHome(), ".gemini", "settings.json"})};
          },
      .format = Format::kJSONC,
      .servers = {"mcpServers"},
      .entry = plain,
      .command = "gemini",
      .blurb = "Adds Quorvex to Gemini CLI\u2019s MCP servers",
  });
  t.push_back({
      .id = "copilot",
      .name = "GitHub Copilot CLI",
      .download = std::string(settings::kCopilotDownload),
      .folders =
          [] {
            const std::string home = homeOr("COPILOT_HOME", ".copilot");
            return Paths{pathx::Join({home, "mcp-config.json"}),
                         pathx::Join({home, "config.json"})};
          },
      .programs = {"copilot"},
      .files =
          [] {
            return Paths{pathx::Join({homeOr("COPILOT_HOME", ".copilot"), "mcp-config.json"})};
          },
      .format = Format::kJSON,
      .servers = {"mcpServers"},
      .entry =
          [](const std::string& command, const Args& args) {
            json e = plain(command, args);
            e["type"] = "local";
            e["tools"] = json::array({"*"});
            return e;
          },
      .command = "copilot",
      .blurb = "Adds Quorvex to Copilot CLI\u2019s MCP servers",
  });
  t.push_back({
      .id = "cline",
      .name = "Cline",
      .download = std::string(settings::kClineDownload),
      .folders = [] { return Paths{homeOr("CLINE_DIR", ".cline")}; },
      .programs = {"cline"},
      .extension = std::string(kClineExt),
      .files =
          [] {
            Paths out{clineFile()};
            for (std::string& f : extensionFiles(kClineExt, "cline_mcp_settings.json")) {
              out.push_back(std::move(f));
            }
            return out;
          },
      .format = Format::kJSON,
      .servers = {"mcpServers"},
      .entry = enabled,
      .blurb = "Adds Quorvex to Cline\u2019s MCP servers",
  });
  t.push_back({
      .id = "roo",
      .name = "Roo Code",
      .download = std::string(settings::kRooDownload),
      .folders = [] { return Paths{}; },
      .extension = std::string(kRooExt),
      .files = [] { return extensionFiles(kRooExt, "mcp_settings.json"); },
      .format = Format::kJSON,
      .servers = {"mcpServers"},
      .entry = enabled,
      .blurb = "Adds Quorvex to Roo Code\u2019s MCP servers",
  });
  t.push_back({
      .id = "zed",
      .name = "Zed",
      .download = std::string(settings::kZedDownload),
      .folders =
          [] {
            return Paths{zedDir(), local({"Programs", "Zed", "Zed.exe"})};
          },
      .programs = {"zed", "zeditor"},
      .files =
          [] {
            return Paths{pathx::Join({zedDir(), "settings.json"})};
          },
      .format = Format::kJSONC,
      .servers = {"context_servers"},
      .entry =
          [](const std::string& command, const Args& args) {
            // The flat form of current releases. The "source": "custom" that releases of
            // mid-2025 required is now taken out by Zed's settings migration, which would
            // greet the user with a prompt about outdated settings.
            json e = plain(command, args);
            e["env"] = json::object();
            return e;
          },
      .windows = StartForm::kCmdC,
      .program =
          [] {
            return Paths{local({"Programs", "Zed", "Zed.exe"}),
                         config::Home({".local", "zed.app", "libexec", "zed-editor"})};
          },
      .blurb = "Adds Quorvex to Zed\u2019s context servers",
  });
  t.push_back({
      .id = "opencode",
      .name = "OpenCode",
      .download = std::string(settings::kOpenCodeDownload),
      .folders =
          [] {
            return Paths{pathx::Join({xdgConfig(), "opencode"}),
                         config::Home({".opencode", "bin"})};
          },
      .programs = {"opencode"},
      .files = [] { return Paths{opencodeFile()}; },
      .format = Format::kJSONC,
      .servers = {"mcp"},
      .entry =
          [](const std::string& command, const Args& args) {
            Args whole{command};
            whole.insert(whole.end(), args.begin(), args.end());
            // Its own time limit (5 s) is shorter than a cold npx start; its documentation
            // gives 60 s for servers started through npx.
            return json{
                {"type", "local"}, {"command", whole}, {"enabled", true}, {"timeout", 60000}};
          },
      .command = "opencode",
      .blurb = "Adds Quorvex to OpenCode\u2019s MCP servers",
  });
  t.push_back({
      .id = "kiro",
      .name = "Kiro",
      .download = std::string(settings::kKiroDownload),
      .folders = [] { return Paths{config::Home({".kiro"})}; },
      .programs = {"kiro"},
      .files =
          [] {
            return Paths{config::Home({".kiro", "settings", "mcp.json"})};
          },
      .format = Format::kJSON,
      .servers = {"mcpServers"},
      .entry = enabled,
      .windows = StartForm::kCmdC,
      .program =
          [] {
            return Paths{local({"Programs", "Kiro", "Kiro.exe"}), "/usr/share/kiro/kiro"};
          },
      .blurb = "Adds Quorvex to Kiro\u2019s MCP servers",
  });
  t.push_back({
      .id = "lmstudio",
      .name = "LM Studio",
      .download = std::string(settings::kLMStudioDownload),
      .folders =
          [] {
            return Paths{config::Home({".lmstudio"}), config::Home({".cache", "lm-studio"})};
          },
      .programs = {"lms"},
      .files =
          [] {
            return Paths{config::Home({".lmstudio", "mcp.json"})};
          },
      .format = Format::kJSON,
      .servers = {"mcpServers"},
      .entry = plain,
      .windows = StartForm::kCmdC,
      // It is reported to put back its own copy of the file while it runs.
      .winExe = "LM Studio.exe",
      .linuxProc = "lm-studio",
      .program =
          [] {
            return Paths{local({"Programs", "LM Studio", "LM Studio.exe"}),
                         local({"Programs", "lm-studio", "LM Studio.exe"})};
          },
      .blurb = "Adds Quorvex to LM Studio\u2019s MCP servers",
  });
  t.push_back({
      .id = "continue",
      .name = "Continue",
      .download = std::string(settings::kContinueDownload),
      .folders = [] { return Paths{continueDir()}; },
      .extension = std::string(kContinueExt),
      .files =
          [] {
            return Paths{pathx::Join({continueDir(), "mcpServers", "quorvex.json"})};
          },
      .format = Format::kOwnFile,
      .servers = {"mcpServers"},
      .entry = plain,
      .blurb = "Adds a Quorvex file to Continue\u2019s MCP servers folder",
  });
  t.push_back({
      .id = "qwen",
      .name = "Qwen Code",
      .download = std::string(settings::kQwenDownload),
      .folders = [] { return Paths{homeOr("QWEN_HOME", ".qwen")}; },
      .programs = {"qwen"},
      .files =
          [] {
            return Paths{pathx::Join({homeOr("QWEN_HOME", ".qwen"), "settings.json"})};
          },
      .format = Format::kJSONC,
      .servers = {"mcpServers"},
      .entry = plain,
      .command = "qwen",
      .blurb = "Adds Quorvex to Qwen Code\u2019s MCP servers",
  });
  return t;
}

}  // namespace

const std::vector<FileApp>& fileApps() {
  static const std::vector<FileApp> t = table();
  return t;
}

const std::vector<Host>& vscodeHosts() {
  static const std::vector<Host> hosts{
      {"Code", ".vscode"},         {"Code - Insiders", ".vscode-insiders"},
      {"VSCodium", ".vscode-oss"}, {"Cursor", ".cursor"},
      {"Windsurf", ".windsurf"},   {"Kiro", ".kiro"},
  };
  return hosts;
}

}  // namespace quorvex::agents
