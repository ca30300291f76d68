#!/bin/sh
# End-to-end check of quorvex-mcpcfg: arguments, exit statuses, output and file content.
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fails=0
check() {  # description, expected, actual
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n  want: %s\n  got:  %s\n' "$1" "$2" "$3" >&2
    fails=$((fails + 1))
  fi
}

"$tool" >/dev/null 2>"$dir/err"; check "no arguments" 2 $?
check "usage text" "usage: quorvex-mcpcfg cursor FILE" "$(head -n 1 "$dir/err")"
"$tool" cursor 2>/dev/null; check "missing file" 2 $?
"$tool" emacs "$dir/x.json" 2>/dev/null; check "unknown application" 2 $?
"$tool" cursor "$dir/x.json" extra 2>/dev/null; check "extra argument" 2 $?
"$tool" claude-desktop "$dir/x.json" 2>/dev/null; check "claude-desktop without npx" 2 $?
check "nothing written on usage errors" "" "$(ls "$dir" | grep -v err)"

"$tool" cursor "$dir/a/mcp.json" 2>"$dir/err"; check "cursor status" 0 $?
check "cursor quiet" "" "$(cat "$dir/err")"
want='{
  "mcpServers": {
    "quorvex": {
      "args": [
        "-y",
        "@quorvex/mcp-server"
      ],
      "command": "npx"
    }
  }
}'
check "cursor content" "$want" "$(cat "$dir/a/mcp.json")"
check "final line feed" "0a" "$(tail -c 1 "$dir/a/mcp.json" | od -An -tx1 | tr -d ' \n')"

printf '{"mcpServers": {"x": {}}}' >"$dir/code.json"
"$tool" vscode "$dir/code.json"; check "vscode status" 0 $?
check "vscode keeps mcpServers" '"command": "npx"' "$(grep -o '"command": "npx"' "$dir/code.json")"

"$tool" claude-desktop "$dir/claude.json" 'C:\nodejs\npx.cmd'; check "claude status" 0 $?
want='{
  "mcpServers": {
    "quorvex": {
      "args": [
        "/c",
        "C:\\nodejs\\npx.cmd",
        "-y",
        "@quorvex/mcp-server"
      ],
      "command": "cmd"
    }
  }
}'
check "claude content" "$want" "$(cat "$dir/claude.json")"

printf '[1,\n2]' >"$dir/bad.json"
"$tool" cursor "$dir/bad.json" 2>"$dir/err"; check "failure status" 1 $?
check "one line of error" 1 "$(wc -l <"$dir/err" | tr -d ' ')"
check "error names the file" "$dir/bad.json: the top level is an array, not an object" "$(cat "$dir/err")"
check "file untouched" "$(printf '[1,\n2]')" "$(cat "$dir/bad.json")"

"$tool" remove emacs "$dir/a/mcp.json" 2>/dev/null; check "remove: unknown application" 2 $?
"$tool" remove cursor 2>/dev/null; check "remove: missing file" 2 $?
"$tool" remove cursor "$dir/none/mcp.json"; check "remove: no file is a success" 0 $?
[ -e "$dir/none" ]; check "remove: nothing created" 1 $?
"$tool" remove cursor "$dir/a/mcp.json"; check "remove status" 0 $?
check "remove leaves the servers object" '{
  "mcpServers": {}
}' "$(cat "$dir/a/mcp.json")"

# The apps configured through a file: their entry at their own key path, comments kept.
printf '// Zed settings\n{\n  "theme": "One Dark",\n}\n' >"$dir/zed.json"
"$tool" zed "$dir/zed.json"; check "zed status" 0 $?
check "zed keeps its comment" "// Zed settings" "$(head -n 1 "$dir/zed.json")"
check "zed context server" '"command": "npx"' "$(grep -o '"command": "npx"' "$dir/zed.json")"
"$tool" opencode "$dir/oc/opencode.json"; check "opencode status" 0 $?
check "opencode timeout" '"timeout": 60000' "$(grep -o '"timeout": 60000' "$dir/oc/opencode.json")"
"$tool" remove zed "$dir/zed.json"; check "zed remove" 0 $?
check "zed removed" "" "$(grep -o quorvex "$dir/zed.json")"
"$tool" windsurf 2>/dev/null; check "app without file" 2 $?

[ "$fails" -eq 0 ] && echo "mcpcfg: all checks passed"
exit "$fails"
