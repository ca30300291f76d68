# smoke_screens.sh, sourced by the smoke tests of the real program: finds its window, tells its
# screens apart and clicks its controls by what the smoke probe printed. The caller sets
# $probed (the probe's output file), $shot (a scratch file), $art (the screenshots' folder),
# and defines fail; find_window sets $wid, size sets $WIDTH and $HEIGHT.

# Polls `$@` every 0.1 s for up to $limit seconds (default 60).
poll() {
  end=$(($(date +%s) + ${limit:-60}))
  while ! "$@"; do
    [ "$(date +%s)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

find_window() {
  wid=$(xdotool search --onlyvisible --name '^Quorvex Setup$' 2>/dev/null | head -n 1)
  [ -n "$wid" ]
}
size() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  [ "${WIDTH:-0}" -gt 1 ]
}

# The window's pixels now, as raw RGB.
grab() {
  import -window "$wid" -depth 8 "rgb:$shot" 2>/dev/null
}
pixel() {
  od -An -tx1 -j $((($2 * WIDTH + $1) * 3)) -N3 "$shot" | tr -d ' \n' | tr 'a-f' 'A-F'
}
# True when the last grab shows screen $1: every telling pixel has the probe's colour.
matches() {
  set -- $(grep "^state $1 " "$probed")
  shift 2
  while [ $# -ge 3 ]; do
    [ "$(pixel "$1" "$2")" = "$3" ] || return 1
    shift 3
  done
}
shows() { grab && matches "$1"; }
# Why the window does not show screen $1: the pixels that differ.
differs() {
  grab || return 0
  set -- $(grep "^state $1 " "$probed")
  shift 2
  while [ $# -ge 3 ]; do
    got=$(pixel "$1" "$2")
    [ "$got" = "$3" ] || printf ' (%s,%s) is %s, not %s;' "$1" "$2" "$got" "$3"
    shift 3
  done
}
# Waits for screen $1 and keeps a screenshot of it as $art/$2.png.
screen() {
  poll shows "$1" || fail "the $1 screen did not appear:$(differs "$1")"
  import -window "$wid" "$art/$2.png"
}
click() {
  set -- $(grep "^click $1 " "$probed")
  xdotool mousemove --window "$wid" "$3" "$4" click 1
}
