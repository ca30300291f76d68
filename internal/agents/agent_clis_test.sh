#!/bin/sh
# The agents' own command-line tools, from npm, against the files the wizard writes: each
# must read our entry and start the server through it (here npx hands over to the stand-in
# MCP server); GitHub Copilot CLI's "mcp get" only reads the entry, without starting it.
# Usage: agent_clis_test.sh MCPCFG FAKE_MCP_SERVER PREFIX
# The tools are installed once into PREFIX (in the build folder); without the npm registry
# the test is skipped (status 77).
set -u
mcpcfg=$1
server=$2
prefix=$3
pkgs="@google/gemini-cli@0.72.0 @qwen-code/qwen-code@0.15.10 opencode-ai@1.19.5 @github/copilot@1.0.102"

. "$(dirname "$0")/npm_prefix.sh"
npm_prefix "$prefix" "$pkgs"
tools=$prefix/node_modules/.bin

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/bin" "$dir/work"
# npx as the apps start it: with our arguments it becomes the stand-in server, and says so.
cat >"$dir/bin/npx" <<EOS
#!/bin/sh
if [ "\$1" = "-y" ] && [ "\$2" = "@quorvex/mcp-server" ]; then
  echo started >>"$dir/started"
  exec "$server"
fi
exit 9
EOS
chmod +x "$dir/bin/npx"
node=$(command -v node)
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_DATA_HOME="$dir/home/.local/share"
export XDG_CACHE_HOME="$dir/home/.cache" XDG_STATE_HOME="$dir/home/.local/state"
export PATH="$dir/bin:$(dirname "$node"):/usr/bin:/bin" QX_FAKE_MCP=good NO_UPDATE_NOTIFIER=1
export NO_COLOR=1 CI=1
unset GEMINI_CLI_HOME OPENCODE_CONFIG OPENCODE_CONFIG_DIR
cd "$dir/work" || exit 1

fails=0
# app, file (made with the content given first), what the tool must print, its command line.
# READ_ONLY=1: the tool only reads the entry.
check() {
  app=$1 file=$2 content=$3 want=$4
  shift 4
  mkdir -p "$(dirname "$file")"
  printf '%s' "$content" >"$file"
  if ! "$mcpcfg" "$app" "$file"; then
    echo "FAIL $app: the entry was not written" >&2
    fails=$((fails + 1))
    return
  fi
  rm -f "$dir/started"
  out=$(timeout 120 "$@" 2>&1)
  if ! printf '%s' "$out" | grep -q "$want"; then
    printf 'FAIL %s: no "%s" in:\n%s\n--- %s:\n%s\n' "$app" "$want" "$out" "$file" "$(cat "$file")" >&2
    fails=$((fails + 1))
  elif [ -z "${READ_ONLY:-}" ] && [ ! -s "$dir/started" ]; then
    echo "FAIL $app: the server was not started through npx" >&2
    fails=$((fails + 1))
  else
    echo "$app: $(printf '%s' "$out" | grep "$want" | head -n 1)"
  fi
}

# Gemini CLI starts user-level servers only in a trusted folder.
mkdir -p "$HOME/.gemini"
printf '{"%s": "TRUST_FOLDER"}\n' "$dir/work" >"$HOME/.gemini/trustedFolders.json"
check gemini "$HOME/.gemini/settings.json" '// Written by hand.
{
  "ui": {"theme": "GitHub"}
}
' "quorvex.*Connected" "$tools/gemini" mcp list

# Qwen Code reads comments but not trailing commas (it moves such a file aside).
check qwen "$HOME/.qwen/settings.json" '{
  // Keep this model.
  "model": {"name": "qwen3-coder-plus"}
}
' "quorvex.*Connected" "$tools/qwen" mcp list

check opencode "$XDG_CONFIG_HOME/opencode/opencode.jsonc" '{
  "$schema": "https://opencode.ai/config.json",
  // The model of every session.
  "model": "anthropic/claude-sonnet-4-5",
}
' "quorvex.*connected" "$tools/opencode" mcp list

READ_ONLY=1 check copilot "$HOME/.copilot/mcp-config.json" '{
  "mcpServers": {
    "playwright": {"type": "local", "command": "npx", "args": ["@playwright/mcp@latest"],
                   "tools": ["*"]}
  }
}
' "Command: npx -y @quorvex/mcp-server" "$tools/copilot" mcp get quorvex

[ "$fails" -eq 0 ] && echo "agent CLIs: all checks passed"
exit "$fails"
