#!/bin/sh
# winstart-bench.sh BIN RUNS: time from start to the first drawn frame under Wine of
# quorvex-setup.exe and of qx-bare-window.exe (a bare Win32 + Direct2D window from the same
# toolchain), alternating the two, RUNS times each after one unmeasured start of each; prints
# both medians, their ratio and the load they were taken under.
#
# Wine is warmed first (its server kept running, one trivial program started), so that
# Wine's own cold start is in neither figure and the ratio is the wizard's own cost. A start
# is timed by qx-first-frame (tools/linstart/first_frame.cpp, compiled here for the host),
# which watches the X server for the window and its first drawn pixels.
#
# Runs inside a Wine session: WINEPREFIX and DISPLAY set, the display an Xvfb started with
# -noreset (scripts/test-windows --bench sets these up). A report, never a pass or a fail: it
# exits 0 unless it could not measure at all.
set -u
bin=$1 runs=${2:-3}
src=$(cd "$(dirname "$0")/../linstart" && pwd)

for tool in wine wineserver c++; do
  command -v "$tool" >/dev/null 2>&1 || { echo "winstart-bench: $tool is missing"; exit 1; }
done
[ -n "${DISPLAY:-}" ] && [ -n "${WINEPREFIX:-}" ] || {
  echo "winstart-bench: run inside a Wine session (scripts/test-windows --bench)"
  exit 1
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
c++ -std=c++20 -O1 -o "$tmp/qx-first-frame" "$src/first_frame.cpp" -lXdamage -lXfixes -lXext -lX11 || {
  echo "winstart-bench: cannot build qx-first-frame"
  exit 1
}

# A warm Wine: the server stays up between starts, and its services are running.
wineserver -p >/dev/null 2>&1 </dev/null
wine cmd /c exit >/dev/null 2>&1 </dev/null

measure() {  # measure NAME: one start, milliseconds appended to $tmp/NAME
  case $1 in
    bare) "$tmp/qx-first-frame" "Bare Window" wine "$bin/qx-bare-window.exe" ;;
    setup) "$tmp/qx-first-frame" "Quorvex Setup" wine "$bin/quorvex-setup.exe" ;;
  esac >>"$tmp/$1" 2>/dev/null </dev/null
}

median() {
  sort -n "$1" 2>/dev/null | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

have_setup=false
[ -f "$bin/quorvex-setup.exe" ] && have_setup=true
measure bare
$have_setup && measure setup
rm -f "$tmp/bare" "$tmp/setup"
i=0
while [ $i -lt "$runs" ]; do
  measure bare
  $have_setup && measure setup
  i=$((i + 1))
done

bare=$(median "$tmp/bare")
echo "start to first drawn frame under a warm Wine, median of $runs alternating starts:"
echo "  qx-bare-window.exe  ${bare} ms  ($(tr '\n' ' ' <"$tmp/bare" 2>/dev/null))"
if ! $have_setup; then
  echo "  quorvex-setup.exe   not built"
else
  setup=$(median "$tmp/setup")
  echo "  quorvex-setup.exe   ${setup} ms  ($(tr '\n' ' ' <"$tmp/setup" 2>/dev/null))"
fi
[ "$bare" != - ] || { echo "winstart-bench: the bare window never showed"; exit 1; }
if $have_setup && [ "$setup" != - ]; then
  echo "  ratio               $(awk -v a="$setup" -v b="$bare" 'BEGIN { printf "%.2f", a / b }')"
fi
echo "  load average        $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
