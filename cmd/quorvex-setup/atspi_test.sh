#!/bin/sh
# atspi_test.sh SETUP MCP_SERVER CLIENT ARTIFACTS: runs the real program on a virtual X display
# in a D-Bus session of its own (home, runtime, config and cache folders in a temp dir) on the
# smoke tests' machine, and drives it to the end through AT-SPI alone with CLIENT, a pyatspi
# script run by Debian's Python, as a screen reader would: the accessibility bus, the
# registry and the bridge in the program are the real ones. Expects exit status 0 and the
# apps configured. The client's account of what it saw is kept in ARTIFACTS. Skipped
# (status 77) when Xvfb, dbus-run-session, the accessibility bus or pyatspi is missing.
set -eu

setup=$1 server=$2 client=$3 art=$4
py=/usr/bin/python3

. "$(dirname "$0")/a11y_session.sh"
need_session
"$py" -c 'import pyatspi' 2>/dev/null || skip "pyatspi for $py is not installed"
[ -n "${QX_ATSPI_TMP:-}" ] || session QX_ATSPI_TMP "$0" "$@"

tmp=$QX_ATSPI_TMP
pid=
cleanup() {
  # pid is set only once smoke_machine.sh (stop_program) has been read.
  [ -z "$pid" ] || stop_program "$pid"
}
trap cleanup EXIT
rm -rf "$art"
mkdir -p "$art"

fail() {
  echo "FAIL: $*"
  [ -f "$tmp/log" ] && sed 's/^/  ran: /' "$tmp/log"
  exit 1
}

. "$(dirname "$0")/smoke_machine.sh"

run DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
  "$setup" &
pid=$!

# The client: at most 60 s, whatever the program does; a client stopped by the limit says
# where it was (faulthandler, on SIGABRT).
cstatus=0
timeout -s ABRT 60 "$py" -X faulthandler "$client" "$tmp" >"$art/client.txt" 2>&1 || cstatus=$?
sed 's/^/  client: /' "$art/client.txt"
[ "$cstatus" -eq 0 ] || fail "the client failed (status $cstatus)"

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^npx -y @quorvex/mcp-server$' "$tmp/log" || fail "the MCP server was not checked"
[ -f "$tmp/home/.cursor/mcp.json" ] || fail "Cursor was not configured"
echo "PASS"
