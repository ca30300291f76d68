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
  # A program that does not end on TERM (hung) is killed: it must not outlive the test.
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 30 ]; do
      sleep 0.1
      i=$((i + 1))
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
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

# A machine of its own: the four apps detected, fake tools alone on PATH.
bin=$tmp/bin
mkdir -p "$bin" "$tmp/home/.cursor" "$tmp/local/Packages/Claude_pzs8sxrjxfjjc" \
  "$tmp/local/Programs/Microsoft VS Code" "$tmp/roaming" "$tmp/programs" "$tmp/share"
: >"$tmp/local/Programs/Microsoft VS Code/Code.exe"
chmod +x "$tmp/local/Programs/Microsoft VS Code/Code.exe"
tool() {
  printf '#!/bin/sh\necho "%s $*" >> %s/log\n%s\n' "$1" "$tmp" "$2" >"$bin/$1"
  chmod +x "$bin/$1"
}
# node and npx wait for the test the first time, so the Node.js check and the progress
# screen stay up until their screenshots are taken.
# (PATH holds only the fakes, so the wait names sleep by its path.)
hold() {
  printf 'i=0; while [ ! -e %s/go-%s ] && [ $i -lt 1200 ]; do %s 0.05; i=$((i+1)); done' \
    "$tmp" "$1" "$(command -v sleep)"
}
tool node "$(hold node); echo v22.3.0"
# npx fetches the package (and waits), then runs the server for the wizard's check.
tool npx "case \" \$* \" in
  *' -e '*) $(hold npx); exit 0 ;;
  *) QX_FAKE_MCP=good exec '$server' ;;
esac"
for t in npm git claude codex xdg-open xdg-mime; do tool "$t" "exit 0"; done

# A sanitizer build's options reach the programs; nothing else of this environment does.
run() {
  env -i HOME="$tmp/home" LOCALAPPDATA="$tmp/local" APPDATA="$tmp/roaming" \
    ProgramFiles="$tmp/programs" XDG_DATA_HOME="$tmp/share" XDG_DATA_DIRS="$tmp/share" \
    PATH="$bin" DISPLAY="$DISPLAY" XAUTHORITY="${XAUTHORITY:-}" \
    ${ASAN_OPTIONS+"ASAN_OPTIONS=$ASAN_OPTIONS"} ${LSAN_OPTIONS+"LSAN_OPTIONS=$LSAN_OPTIONS"} \
    ${UBSAN_OPTIONS+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} ${TSAN_OPTIONS+"TSAN_OPTIONS=$TSAN_OPTIONS"} \
    ${G_SLICE+"G_SLICE=$G_SLICE"} "$@"
}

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
