#!/bin/sh
# winstart-bench.sh BIN RUNS: time from start to a drawn window under Wine, for
# quorvex-setup.exe and for qx-bare-window.exe (a bare Win32 + Direct2D window from the same
# toolchain), RUNS times each after one unmeasured start of each; prints the medians and
# their ratio. Wine's own start-up is in both figures; the ratio is the wizard's share.
#
# Runs inside a Wine session: WINEPREFIX and DISPLAY set and the Wine server running
# (scripts/test-windows --bench sets these up). A report, never a pass or a fail: it exits 0
# unless it could not measure at all.
set -u
bin=$1 runs=${2:-3}

for tool in wine xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "winstart-bench: $tool is missing"; exit 1; }
done
[ -n "${DISPLAY:-}" ] && [ -n "${WINEPREFIX:-}" ] || {
  echo "winstart-bench: run inside a Wine session (scripts/test-windows --bench)"
  exit 1
}

now() { date +%s.%N; }

# One start of $1 whose window is titled $2: seconds until the window is on screen with more
# than one colour in it (its first frame drawn), or "-" after 60 s.
measure() {
  t0=$(now)
  wine "$1" >/dev/null 2>&1 </dev/null &
  pid=$!
  end=$(($(date +%s) + 60))
  result=-
  while [ "$(date +%s)" -lt "$end" ]; do
    wid=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -n 1)
    if [ -n "$wid" ] && [ "$(import -window "$wid" -format '%k' info: 2>/dev/null)" -gt 1 ] 2>/dev/null; then
      result=$(awk -v a="$(now)" -v b="$t0" 'BEGIN { printf "%.3f", a - b }')
      break
    fi
    sleep 0.05
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # The window goes with its process; wait for that, so runs do not overlap.
  while [ -n "$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null)" ]; do sleep 0.05; done
  echo "$result"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

bench() {  # bench EXE TITLE NAME: prints the median, or "-"
  [ -f "$1" ] || { echo "-"; return; }
  measure "$1" "$2" >/dev/null  # the first start in a session pays for Wine's services
  i=0
  while [ $i -lt "$runs" ]; do
    measure "$1" "$2"
    i=$((i + 1))
  done | grep -v '^-$' | median
}

bare=$(bench "$bin/qx-bare-window.exe" "Bare Window")
setup=$(bench "$bin/quorvex-setup.exe" "Quorvex Setup")
echo "start to first frame under Wine, median of $runs:"
echo "  qx-bare-window.exe  ${bare} s"
if [ ! -f "$bin/quorvex-setup.exe" ]; then
  echo "  quorvex-setup.exe   not built"
else
  echo "  quorvex-setup.exe   ${setup} s"
fi
[ "$bare" != - ] || { echo "winstart-bench: the bare window never showed"; exit 1; }
if [ "$setup" != - ]; then
  echo "  ratio               $(awk -v a="$setup" -v b="$bare" 'BEGIN { printf "%.2f", a / b }')"
fi
