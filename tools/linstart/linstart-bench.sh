#!/bin/sh
# linstart-bench.sh BIN [RUNS]: time from start to the first drawn frame of quorvex-setup and
# of qx-bare-window (a bare SDL2 + cairo + Pango window), alternating the two, RUNS times
# each (5) after one unmeasured start of each; prints both medians, their ratio and the load
# they were taken under. BIN holds the two programs and qx-first-frame, which times a start:
#   cmake --build build --target quorvex-setup qx-bare-window qx-first-frame
#   sh tools/linstart/linstart-bench.sh build/bin
#
# Runs on a private Xvfb started with -noreset, so that the server never regenerates between
# starts (which would be in one figure and not the other). The wizard runs with a home of
# its own.
# A report, never a pass or a fail: it exits 0 unless it could not measure at all.
set -u
bin=$1 runs=${2:-5}

for f in quorvex-setup qx-bare-window qx-first-frame; do
  [ -x "$bin/$f" ] || { echo "linstart-bench: $bin/$f is not built"; exit 1; }
done
command -v Xvfb >/dev/null 2>&1 || { echo "linstart-bench: Xvfb is missing"; exit 1; }

tmp=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display and writes its number to fd 3 once it accepts clients.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$tmp/display" \
  >/dev/null 2>&1 &
xvfb_pid=$!
i=0
while [ ! -s "$tmp/display" ] && [ $i -lt 100 ]; do
  sleep 0.1
  i=$((i + 1))
done
[ -s "$tmp/display" ] || { echo "linstart-bench: Xvfb did not start"; exit 1; }
DISPLAY=":$(head -n 1 "$tmp/display")"
mkdir -p "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
# Its own home, log folder and instance lock: a wizard the user has open stops nothing here.
export DISPLAY HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" \
  XDG_CACHE_HOME="$tmp/home/.cache" XDG_DATA_HOME="$tmp/home/.local/share" \
  XDG_STATE_HOME="$tmp/home/.local/state" XDG_RUNTIME_DIR="$tmp/run"

measure() {  # measure NAME: one start, milliseconds appended to $tmp/NAME
  case $1 in
    bare) "$bin/qx-first-frame" "Bare Window" "$bin/qx-bare-window" ;;
    setup) "$bin/qx-first-frame" "Quorvex Setup" "$bin/quorvex-setup" ;;
  esac >>"$tmp/$1" 2>/dev/null
}

median() {
  sort -n "$1" 2>/dev/null | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One unmeasured start of each pays for the page cache and fontconfig's caches.
measure bare
measure setup
rm -f "$tmp/bare" "$tmp/setup"
i=0
while [ $i -lt "$runs" ]; do
  measure bare
  measure setup
  i=$((i + 1))
done

bare=$(median "$tmp/bare")
setup=$(median "$tmp/setup")
echo "start to first drawn frame on Xvfb, median of $runs alternating starts:"
echo "  qx-bare-window  ${bare} ms  ($(tr '\n' ' ' <"$tmp/bare" 2>/dev/null))"
echo "  quorvex-setup   ${setup} ms  ($(tr '\n' ' ' <"$tmp/setup" 2>/dev/null))"
[ "$bare" != - ] || { echo "linstart-bench: the bare window never showed"; exit 1; }
if [ "$setup" != - ]; then
  echo "  ratio           $(awk -v a="$setup" -v b="$bare" 'BEGIN { printf "%.2f", a / b }')"
fi
echo "  load average    $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
