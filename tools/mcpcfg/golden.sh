#!/bin/sh
# Runs quorvex-mcpcfg on each case of DATA/cases and compares, byte for byte, the file it
# leaves with DATA/NAME.want, its exit status with the case's, and (for a refusal) its one
# line on stderr with DATA/NAME.err. Each line of DATA/cases is: NAME APP STATUS [NPX]; the
# file starts as a copy of DATA/NAME.in, or missing when there is none. APP may be a command
# with its application, joined by "+" ("remove+vscode").
#
#   golden.sh DATA [EMULATOR...] TOOL
#
# The tool runs in a temp dir with the relative path "mcp.json", so that error texts are the
# same on every platform. Windows programs end their lines with CR LF; CRs are dropped
# before comparing the error text.
set -u
data=$1
shift
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
: "${WINEDEBUG:=-all}"
export WINEDEBUG
fails=0
fail() {
  printf 'FAIL %s: %s\n' "$name" "$1" >&2
  fails=$((fails + 1))
}

while read -r name app status npx; do
  case $name in '' | '#'*) continue ;; esac
  work=$dir/$name
  mkdir "$work"
  [ -f "$data/$name.in" ] && cp "$data/$name.in" "$work/mcp.json"
  words=$(printf '%s' "$app" | tr '+' ' ')
  if [ -n "$npx" ]; then
    (cd "$work" && "$@" $words mcp.json "$npx" >out 2>err)
  else
    (cd "$work" && "$@" $words mcp.json >out 2>err)
  fi
  got=$?
  [ "$got" = "$status" ] || fail "exit status $got, want $status"
  cmp -s "$data/$name.want" "$work/mcp.json" || fail "content differs from $name.want:
$(diff "$data/$name.want" "$work/mcp.json" | head -n 20)"
  [ -s "$work/out" ] && fail "wrote to stdout"
  tr -d '\r' <"$work/err" >"$work/err.lf"
  if [ "$status" = 0 ]; then
    [ -s "$work/err" ] && fail "wrote to stderr: $(cat "$work/err")"
  else
    cmp -s "$data/$name.err" "$work/err.lf" || fail "stderr: $(cat "$work/err.lf")"
  fi
  left=$(cd "$work" && ls -A | grep -v -x -e mcp.json -e out -e err -e err.lf)
  [ -z "$left" ] || fail "left behind: $left"
done <"$data/cases"

[ "$fails" -eq 0 ] && echo "mcpcfg golden: all cases passed"
exit "$fails"
