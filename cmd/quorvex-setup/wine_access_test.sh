#!/bin/sh
# wine_access_test.sh SETUP CLIENT FAKE MCP_SERVER: the Windows program, whole, under Wine, as
# a screen reader sees it. The UI Automation client CLIENT (qx-access-client) reads the
# selection screen's tree through the flat client API (what Wine 8 implements of it: names and
# control types). Then, through MSAA, the same client walks the selection
# screen in another process, ticks the licence box and presses Install MCP through MSAA alone,
# reads the progress bar while the install waits for it, and reads the completion screen.
#
# The machine is the Wine smoke test's (wine_smoke_test.sh), cut down: a fresh prefix with the
# traces of Cursor, VS Code and Claude Desktop, fake git, winget, claude and codex built from
# the compiled fake tool FAKE, and the stand-in MCP server behind a fake npx whose package
# fetch waits for C:\go-npx, which the client creates once it has read the progress bar. Run
# by ctest inside scripts/test-windows, which provides the X display; skipped (status 77)
# without one or without Wine.
set -eu

setup=$1 client=$2 fake=$3 server=$4

for tool in wine wineboot wineserver; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
if [ -z "${DISPLAY:-}" ]; then
  echo "SKIPPED: no X display (scripts/test-windows runs the Windows tests under Xvfb)"
  exit 77
fi

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# winedbg off: a stub that aborts ends the process at once instead of waiting in the debugger.
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all HOME="$work/home"
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
mkdir -p "$HOME"
wineboot -i >/dev/null 2>&1 </dev/null || fail "wineboot failed"
wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1 || fail "wine reg failed"
wineserver -w
wineserver -p >/dev/null 2>&1 </dev/null

drive=$WINEPREFIX/drive_c
profile=
for d in "$drive/users/"*; do
  [ "${d##*/}" = Public ] || profile=$d
done
[ -d "$profile" ] || fail "no user profile in the prefix"
local_dir=$profile/AppData/Local
export QX_FAKE_MCP=good QX_FAKE_MCP_LOG='C:\mcp.log'
mkdir -p "$profile/.cursor" "$local_dir/Packages/Claude_pzs8sxrjxfjjc" \
  "$local_dir/Programs/Microsoft VS Code"
: >"$local_dir/Programs/Microsoft VS Code/Code.exe"

# The compiled fake tool's side files (internal/base/fake_tool.h).
esc() {
  if [ -z "$1" ]; then printf '\\e'; return; fi
  printf '%s\n' "$1" | sed -e 's/\\/\\\\/g' -e 's/ /\\s/g' -e 's/	/\\t/g' |
    sed -e ':a' -e 'N' -e '$!ba' -e 's/\n/\\n/g'
}
side() {
  printf 'name %s\nlog %s\nanswer\n%s\n' "$1" "$(esc 'C:\calls.log')" "${2:-code 0}"
}
put() {
  mkdir -p "$1"
  cp "$fake" "$1/$2.exe"
  side "$2" "${3:-}" >"$1/$2.fake"
}
putcmd() {
  put "$1" "$2-cmd"
  side "$2" >"$1/$2-cmd.fake"
  printf '@"%s\\%s-cmd.exe" %%*\r\n' "$3" "$2" >"$1/$2.cmd"
}
tools=$drive/tools
put "$tools" git
cp "$server" "$tools/fake_mcp_server.exe"
putcmd "$tools" claude 'C:\tools'
putcmd "$tools" codex 'C:\tools'
nodejs='C:\Program Files\nodejs'
install() {
  printf 'install %s %s %s %s' "$(esc "$nodejs")" "$1" "$2" "$(esc "$(side "$1" "$3")")"
}
put "$tools" winget "arg 1 install
has OpenJS.NodeJS.LTS
$(install node 0 'out v22.3.0\n
code 0')
$(install npx 1 "arg 1 -y
arg 2 @quorvex/mcp-server
run $(esc 'C:\tools\fake_mcp_server.exe')
code 0
answer
wait $(esc 'C:\go-npx')
code 0")
$(install npm 1 'code 0')
code 0"
export WINEPATH='C:\tools'

wine "$setup" >"$work/out" 2>&1 </dev/null &
pid=$!
wine "$client" uia </dev/null >"$work/client" 2>&1 || {
  tr -d '\r' <"$work/client"
  fail "the UI Automation client failed"
}
tr -d '\r' <"$work/client"
wine "$client" msaa 'C:\go-npx' </dev/null >"$work/client" 2>&1 || {
  tr -d '\r' <"$work/client"
  fail "the MSAA client failed"
}
tr -d '\r' <"$work/client"
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=
echo "PASS: the install was done through MSAA alone"
