# smoke_machine.sh, sourced by the smoke tests of the real program: a machine of its own in
# $tmp (which the caller made) where the four apps are detected and fake tools stand alone on
# PATH; npx hands the server check over to $server (the stand-in MCP server). The fakes log
# their calls to $tmp/log; node and npx wait the first time until the test creates
# $tmp/go-node and $tmp/go-npx. run starts a program on that machine; leading VAR=VALUE
# arguments add to its environment. stop_program PID ends a program started so: TERM, then
# KILL when it has not ended within 3 s (a hung program must not outlive the test).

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
# screen stay up until the test has seen them.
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

stop_program() {
  kill "$1" 2>/dev/null || return 0
  i=0
  while kill -0 "$1" 2>/dev/null && [ $i -lt 30 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  kill -9 "$1" 2>/dev/null || true
}
