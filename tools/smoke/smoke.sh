#!/usr/bin/env bash
# smoke.sh WIZARD WM_CLOSE [SANITIZER]: starts the real wizard under a virtual X server with
# an empty home, checks its window (title, size, minimum size), closes it like a window
# manager would, and checks that it ended with status 0 and printed nothing. Sanitizer builds
# may write their reports to stderr, so stderr is only checked without one.
set -u
wizard=$1 wm_close=$2 sanitizer=${3:-}
for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home"

cat >"$tmp/inside.sh" <<'INSIDE'
set -u
wizard=$1 wm_close=$2 tmp=$3
fail() { echo "FAIL: $*"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
HOME="$tmp/home" "$wizard" >"$tmp/out" 2>"$tmp/err" &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quorvex Setup$' | head -1)
[ -n "$wid" ] || fail "no visible window titled \"Quorvex Setup\""
geometry=$(xdotool getwindowgeometry "$wid")
grep -q 'Geometry: 760x700' <<<"$geometry" || fail "window size: $geometry"
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
grep -q 'minimum size: 640 by 600' <<<"$hints" || fail "size hints: $hints"
"$wm_close" "$wid" || fail "could not ask the window to close"
for _ in $(seq 600); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 60 s after the window was closed"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
INSIDE

sh "$(dirname "$0")/../xvfb/with-xvfb.sh" 1280x1024x24 \
  bash "$tmp/inside.sh" "$wizard" "$wm_close" "$tmp" ||
  exit 1
if [ -s "$tmp/out" ]; then
  echo "FAIL: printed on stdout:"; cat "$tmp/out"; exit 1
fi
if [ -z "$sanitizer" ] && [ -s "$tmp/err" ]; then
  echo "FAIL: printed on stderr:"; cat "$tmp/err"; exit 1
fi
echo "ok"
