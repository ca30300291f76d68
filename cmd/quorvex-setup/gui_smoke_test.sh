#!/bin/sh
# gui_smoke_test.sh SETUP PROBE MCP_SERVER ARTIFACTS: runs the real program on a virtual X display with a
# home of its own where every supported app is detected, clicks through the licence tick,
# Install and Finish with xdotool, and expects exit status 0. A screenshot of each screen is
# kept in ARTIFACTS. npx hands the server check over to MCP_SERVER (the stand-in server).
# Skipped (status 77) when Xvfb, xdotool or import is missing.
set -eu

setup=$1 probe=$2 server=$3 art=$4

for tool in Xvfb xdotool import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
if [ -z "${QX_SMOKE_DISPLAY:-}" ]; then
  exec sh "$(dirname "$0")/../../tools/xvfb/with-xvfb.sh" 1024x768x24 \
    env QX_SMOKE_DISPLAY=1 "$0" "$@"
fi

tmp=$(mktemp -d)
pid=
cleanup() {
  # pid is set only once smoke_machine.sh (stop_program) has been read.
  [ -z "$pid" ] || stop_program "$pid"
  rm -rf "$tmp"
}
trap cleanup EXIT
rm -rf "$art"
mkdir -p "$art"

fail() {
  echo "FAIL: $*"
  [ -f "$tmp/log" ] && sed 's/^/  ran: /' "$tmp/log"
  if [ -n "${wid:-}" ]; then import -window "$wid" "$art/failure.png" 2>/dev/null || true; fi
  exit 1
}

. "$(dirname "$0")/smoke_screens.sh"
probed=$tmp/probe shot=$tmp/shot.rgb

. "$(dirname "$0")/smoke_machine.sh"

run "$setup" &
pid=$!

poll find_window || fail "no window appeared"
poll size || fail "the window has no size"
run "$probe" "$WIDTH" "$HEIGHT" >"$tmp/probe" || fail "probe: $(cat "$tmp/probe")"

screen select 1-select
click terms
screen ticked 2-licence-accepted
click install
screen node 3-node
: >"$tmp/go-node"
screen progress 4-progress
: >"$tmp/go-npx"
screen done 5-done
click finish

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^npx .* -e ' "$tmp/log" || fail "the MCP package was not fetched"
grep -q '^npx -y @quorvex/mcp-server$' "$tmp/log" || fail "the MCP server was not checked"
[ -f "$tmp/home/.cursor/mcp.json" ] || fail "Cursor was not configured"
echo "PASS: screenshots in $art"
