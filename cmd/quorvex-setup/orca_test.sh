#!/bin/sh
# orca_test.sh SETUP MCP_SERVER CLIENT ARTIFACTS: the real program with the real screen reader:
# Debian's Orca, on a virtual X display in a D-Bus session of its own (home, runtime, config
# and cache folders in a temp dir, speech to a null device) on the smoke tests' machine. CLIENT
# (orca_client.py) starts Orca, then the program is started, and the client walks the wizard
# to the end by keyboard alone, checking what Orca says at each step. Expects exit status 0
# and the apps configured. What Orca said is kept in ARTIFACTS/said.txt, its log beside it.
# Skipped (status 77) when Xvfb, dbus-run-session, xdotool, the accessibility bus, Orca or
# speech-dispatcher is missing.
set -eu

setup=$1 server=$2 client=$3 art=$4
py=/usr/bin/python3

. "$(dirname "$0")/a11y_session.sh"
need_session xdotool
[ -x /usr/bin/orca ] || skip "Orca is not installed"
[ -x /usr/bin/speech-dispatcher ] || skip "speech-dispatcher is not installed"
[ -n "${QX_ORCA_TMP:-}" ] || session QX_ORCA_TMP "$0" "$@"

tmp=$QX_ORCA_TMP
pid= cpid=
cleanup() {
  [ -z "$cpid" ] || kill "$cpid" 2>/dev/null || true
  # pid is set only once smoke_machine.sh (stop_program) has been read.
  [ -z "$pid" ] || stop_program "$pid"
  mkdir -p "$art"
  for f in said.txt orca.log orca.out; do
    [ -f "$tmp/$f" ] && cp "$tmp/$f" "$art/"
  done
  return 0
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

# The client starts Orca and says when it has spoken: a reader runs before the program
# starts, as on a blind user's desktop. At most 150 s in all, whatever Orca or the program do.
timeout -s ABRT 150 "$py" -X faulthandler -u "$client" "$tmp" "$(dirname "$0")" \
  >"$art/client.txt" 2>&1 &
cpid=$!
i=0
while [ ! -e "$tmp/orca-ready" ]; do
  kill -0 "$cpid" 2>/dev/null || break
  [ $i -lt 600 ] || break
  sleep 0.1
  i=$((i + 1))
done
[ -e "$tmp/orca-ready" ] || {
  sed 's/^/  client: /' "$art/client.txt"
  fail "Orca did not start"
}

run DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
  "$setup" &
pid=$!

cstatus=0
wait "$cpid" || cstatus=$?
cpid=
sed 's/^/  client: /' "$art/client.txt"
[ "$cstatus" -eq 0 ] || fail "the client failed (status $cstatus)"

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f "$tmp/home/.cursor/mcp.json" ] || fail "Cursor was not configured"
echo "PASS"
