#!/bin/sh
# wine_smoke_test.sh SETUP PROBE FAKE MCP_SERVER ARTIFACTS MIN_SIZE [PLANTED]: the Windows
# program, whole, under Wine; then its first screen at 150 %.
#
# A fresh Wine prefix of its own; in its user's profile the traces of Cursor (~/.cursor),
# VS Code (its program under LOCALAPPDATA) and Claude Desktop as a Store package (Packages\
# Claude_...); fake git, winget, claude and codex (the last two .cmd scripts, as on Windows)
# on the search path, built from the compiled fake tool FAKE, and no Node.js: the fake winget
# "installs" node, npx and npm into C:\Program Files\nodejs, where the wizard's search-path
# refresh finds them; npx hands the server check over to the stand-in MCP server MCP_SERVER
# (QX_FAKE_MCP=good). winget and npx's package fetch wait for the test, so the Node.js check
# and the progress screen stay up until their screenshots are taken. The test clicks the
# licence tick, Install MCP and Finish with xdotool at the places the probe (PROBE, the same
# layout code run under Wine) computes, and checks the exit status, the configuration files
# written, the calls the fakes recorded and what the server was sent. Screenshots of the
# screens seen are kept in ARTIFACTS. MIN_SIZE tells the window's enforced minimum size. Run by
# ctest inside scripts/test-windows, which provides the X display; skipped (status 77) without
# one or without the tools.
#
# With PLANTED (tools/dllplant's planted.dll), SETUP runs as people run it: a copy of it in
# the user's Downloads folder, beside a copy of PLANTED under the name of each DLL the wizard
# loads that is not a KnownDLL, as a site could have left them there. Wine is told to prefer
# a DLL it finds by searching for those names (NAME=n,b), so that it looks for them as
# Windows does for any DLL that is not known: beside the exe first, unless the program
# forbade it. A planted DLL that is loaded leaves NAME.dll.loaded beside itself, and the
# test fails naming it.
set -eu

setup=$1 probe=$2 fake=$3 server=$4 art=$5 minsize=$6 planted=${7:-}

# What quorvex-setup.exe loads under Wine beyond KnownDLLs once it runs (WINEDEBUG=+loaddll):
# Direct2D, DirectWrite and WIC, and the DLLs they load in turn (Wine draws Direct2D through
# Direct3D, wined3d and OpenGL), uxtheme for the window, propsys for the shell, and the
# cryptography DLLs advapi32 loads. Not planted: DLLs that Wine's own KnownDLLs import and
# that Windows' do not (Wine's user32 imports version.dll); Wine resolves those beside the
# exe while the process is being loaded, before any code of the program runs, which no
# program can prevent and which does not happen on Windows.
planted_dlls="d2d1 dwrite windowscodecs d3d10_1 d3d10core d3d11 dxgi wined3d opengl32 uxtheme
  propsys bcrypt crypt32 rsaenh"

for tool in wine wineboot wineserver xdotool import compare; do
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
rm -rf "$art"
mkdir -p "$art"

fail() {
  echo "FAIL: $*"
  [ -z "${downloads:-}" ] || planted_loaded || true
  [ -f "$calls" ] && tr -d '\r' <"$calls" | sed 's/^/  ran: /'
  if [ -n "${wid:-}" ]; then import -window "$wid" "$art/failure.png" 2>/dev/null || true; fi
  exit 1
}

. "$(dirname "$0")/smoke_screens.sh"
probed=$work/probe shot=$work/shot.rgb
limit=90  # Wine's first window is slow

# The prefix: Windows 10, and a home of its own (Wine links the profile's folders into it).
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all HOME="$work/home"
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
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
user=$(basename "$profile")
winprofile="C:\\users\\$user"
local_dir=$profile/AppData/Local
calls=$drive/calls.log
wincalls='C:\calls.log'
# The stand-in server's record of what it was sent.
export QX_FAKE_MCP=good QX_FAKE_MCP_LOG='C:\mcp.log'
mcplog=$drive/mcp.log

# The apps, as they leave traces on a real machine.
mkdir -p "$profile/.cursor" "$local_dir/Packages/Claude_pzs8sxrjxfjjc" \
  "$local_dir/Programs/Microsoft VS Code"
: >"$local_dir/Programs/Microsoft VS Code/Code.exe"

# Fakes, in the compiled fake tool's side-file format (internal/base/fake_tool.h): one
# record per line, blanks, tabs, line breaks and backslashes escaped.
esc() {
  if [ -z "$1" ]; then printf '\\e'; return; fi
  printf '%s\n' "$1" | sed -e 's/\\/\\\\/g' -e 's/ /\\s/g' -e 's/	/\\t/g' |
    sed -e ':a' -e 'N' -e '$!ba' -e 's/\n/\\n/g'
}
# side NAME [ANSWER-LINES]: a fake that logs its calls and answers as told (default: exit 0).
side() {
  printf 'name %s\nlog %s\nanswer\n%s\n' "$1" "$(esc "$wincalls")" "${2:-code 0}"
}
# put DIR NAME [ANSWER-LINES]: the fake as DIR\NAME.exe.
put() {
  mkdir -p "$1"
  cp "$fake" "$1/$2.exe"
  side "$2" "${3:-}" >"$1/$2.fake"
}
# putcmd DIR NAME WINDIR: NAME.cmd in DIR (WINDIR as Windows sees it) passing its arguments on.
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
install() {  # the install record of a fake called $1 in the Node.js folder ($2: 1 for .cmd)
  printf 'install %s %s %s %s' "$(esc "$nodejs")" "$1" "$2" "$(esc "$(side "$1" "$3")")"
}
# The test lets a held step go on by creating C:\go-STEP.
hold() {
  printf 'wait %s' "$(esc "C:\\go-$1")"
}
go() {
  : >"$drive/go-$1"
}
put "$tools" winget "arg 1 install
has OpenJS.NodeJS.LTS
$(hold node)
$(install node 0 'out v22.3.0\n
code 0')
$(install npx 1 "arg 1 -y
arg 2 @quorvex/mcp-server
run $(esc 'C:\tools\fake_mcp_server.exe')
code 0
answer
$(hold npx)
code 0")
$(install npm 1 'code 0')
code 0"
[ ! -e "$drive/Program Files/nodejs" ] || fail "the prefix already has Node.js"

# Wine puts WINEPATH in front of the search path its programs get.
export WINEPATH='C:\tools'

downloads=
# Names the planted DLLs that were loaded; false when there are any.
planted_loaded() {
  loaded=$(cd "$downloads" && ls -- *.loaded 2>/dev/null | sed 's/\.loaded$//' | paste -sd' ')
  [ -z "$loaded" ] && return 0
  echo "FAIL: the wizard loaded DLLs planted beside it: $loaded"
  return 1
}
if [ -n "$planted" ]; then
  downloads=$profile/Downloads
  mkdir -p "$downloads"
  cp "$setup" "$downloads/quorvex-setup.exe"
  setup=$downloads/quorvex-setup.exe
  overrides=
  for dll in $planted_dlls; do
    cp "$planted" "$downloads/$dll.dll"
    overrides="$overrides;$dll=n,b"
  done
  export WINEDLLOVERRIDES="$WINEDLLOVERRIDES$overrides"
fi

wine "$setup" >"$work/out" 2>&1 </dev/null &
pid=$!

poll find_window || fail "no window appeared"
poll size || fail "the window has no size"
wine "$probe" "$WIDTH" "$HEIGHT" 2>&1 </dev/null | tr -d '\r' >"$work/probe" ||
  fail "probe: $(cat "$work/probe")"
grep -q '^state done ' "$work/probe" || fail "probe: $(cat "$work/probe")"

screen select 1-select
click terms
screen ticked 2-licence-accepted
click install
screen node 3-node
go node
screen progress 4-progress
go npx
screen "done" 5-done
click finish

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
[ -z "$downloads" ] || planted_loaded || exit 1
[ ! -s "$work/out" ] || fail "the program wrote output: $(cat "$work/out")"

# What the fakes were asked to do.
log=$(tr -d '\r' <"$calls")
want() {
  printf '%s\n' "$log" | grep -qxF "$1" || fail "no call: $1"
}
tab=$(printf '\t')
want "winget${tab}install${tab}-e${tab}--id${tab}OpenJS.NodeJS.LTS${tab}--accept-package-agreements${tab}--accept-source-agreements"
want "node${tab}-v"
printf '%s\n' "$log" | grep -q "^npx${tab}-y${tab}--package=" || fail "the MCP package was not fetched"
want "npx${tab}-y${tab}@quorvex/mcp-server"
# The server check went through to the list of tools and then closed the server's input.
[ -f "$mcplog" ] || fail "the stand-in MCP server never ran"
tr -d '\r' <"$mcplog" | grep -q '"tools/list"' || fail "the server was not asked for its tools"
tr -d '\r' <"$mcplog" | grep -qx EOF || fail "the server's input was not closed"
printf '%s\n' "$log" | grep -q "^claude${tab}plugin" || fail "Claude Code's plug-in was not installed"
printf '%s\n' "$log" | grep -q "^codex${tab}" || fail "codex was not run"

# The configuration files, in the profile.
has() {  # has FILE TEXT: the file holds TEXT (case-insensitive: Windows paths)
  [ -f "$1" ] || fail "not written: ${1#"$drive/"}"
  grep -qiF -- "$2" "$1" || fail "${1#"$drive/"} lacks $2: $(cat "$1")"
}
has "$profile/.cursor/mcp.json" '"quorvex"'
has "$profile/AppData/Roaming/Code/User/mcp.json" '"quorvex"'
desktop=$local_dir/Packages/Claude_pzs8sxrjxfjjc/LocalCache/Roaming/Claude/claude_desktop_config.json
has "$desktop" '"quorvex"'
has "$desktop" '"command": "cmd"'
has "$desktop" '"/c"'
has "$desktop" '"C:\\Program Files\\nodejs\\npx.cmd"'
# At 150 % (LogPixels 144, the one DPI Wine reports) the window opens at 1.5 times its size
# in pixels, with a minimum 1.5 times as large, and draws at that scale: its first screen is,
# pixel for pixel, what the probe draws at that size, where a 1x picture stretched would blur
# every edge of its text and icons.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
  fail "wine reg failed"
wineserver -k >/dev/null 2>&1
wineserver -w
wineserver -p >/dev/null 2>&1 </dev/null
wine "$setup" >"$work/out" 2>&1 </dev/null &
pid=$!
poll find_window || fail "no window appeared at 150 %"
poll size || fail "the window has no size at 150 %"
[ "$WIDTH" -eq 1140 ] && [ "$HEIGHT" -eq 1050 ] ||
  fail "at 150 % the window is $WIDTH x $HEIGHT pixels, not 1140 x 1050"
wine "$minsize" 'Quorvex Setup' >"$work/min" 2>&1 </dev/null || fail "min size: $(cat "$work/min")"
[ "$(tr -d '\r' <"$work/min")" = "960 900" ] ||
  fail "at 150 % the window's minimum size is not 960 x 900 but $(cat "$work/min")"
restored() { size && [ "$WIDTH" -eq 1140 ] && [ "$HEIGHT" -eq 1050 ]; }
poll restored || fail "the window did not take back its size: $WIDTH x $HEIGHT"
wine "$probe" "$WIDTH" "$HEIGHT" 'C:\select-150.png' 2>&1 </dev/null | tr -d '\r' >"$probed" ||
  fail "probe at 150 %: $(cat "$probed")"
screen select 6-select-150
# Pixels off by more than a trace of antialiasing, against the probe's picture.
off=$(compare -metric AE -fuzz 3% "$art/6-select-150.png" "$drive/select-150.png" null: 2>&1) ||
  true
off=${off%% *}
[ "${off%.*}" -le $((WIDTH * HEIGHT / 1000)) ] 2>/dev/null ||
  fail "at 150 % the window differs from the probe's picture in $off pixels (a stretched picture?)"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null || true
pid=
[ -z "$downloads" ] || planted_loaded || exit 1

printf 'PASS: %s configured%s; at 150 %% %s pixels differ from the probe; screenshots in %s\n' \
  "$winprofile" "$([ -z "$downloads" ] || echo ", no planted DLL loaded")" "$off" "$art"
