#!/bin/sh
# with-xvfb.sh WxHxD COMMAND [ARG...]: runs COMMAND with DISPLAY set to a virtual X server of
# its own, made for it and stopped after it; exits with COMMAND's status (1 when Xvfb does not
# start). Tests running in parallel each get their own server: Xvfb picks a free display
# number itself (-displayfd), where xvfb-run -a can give two runs the same number, and the
# one that loses then runs against the other's server, which refuses it.
set -u
screen=$1
shift
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Xvfb writes its display number to fd 3 once it accepts clients. Its output goes to a file:
# a server left behind must never hold the caller's pipes.
Xvfb -displayfd 3 -nolisten tcp -screen 0 "$screen" 3>"$tmp/display" >"$tmp/log" 2>&1 &
xvfb_pid=$!
i=0
while [ ! -s "$tmp/display" ] && [ $i -lt 300 ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
  i=$((i + 1))
done
if [ ! -s "$tmp/display" ]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$tmp/log" >&2
  exit 1
fi
DISPLAY=":$(head -n 1 "$tmp/display")"
export DISPLAY
unset WAYLAND_DISPLAY XAUTHORITY
"$@"
