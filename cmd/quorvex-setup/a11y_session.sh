# a11y_session.sh, sourced by the tests that reach the real program through the accessibility
# bus. skip REASON ends the test as skipped (status 77). need_session [TOOL...] skips it
# unless Xvfb, dbus-run-session, the TOOLs and the accessibility bus are there. session VAR
# SCRIPT [ARG...] runs SCRIPT on a virtual X display in a D-Bus session of its own, with the
# home, runtime, config and cache folders in a temp dir that VAR names in its environment
# (removed after), and exits with its status.

skip() {
  echo "SKIPPED: $* (scripts/setup installs it)"
  exit 77
}

need_session() {
  for tool in Xvfb dbus-run-session "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
  done
  [ -e /usr/share/dbus-1/services/org.a11y.Bus.service ] ||
    skip "the accessibility bus (at-spi2-core) is not installed"
}

session() {
  var=$1
  shift
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  mkdir -m 700 "$tmp/run"
  # The runtime folder is set before the session starts: the accessibility bus (and
  # speech-dispatcher) put their sockets there, and a shared one would join parallel runs.
  status=0
  env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" \
    XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache" "$var=$tmp" \
    ${ASAN_OPTIONS+"ASAN_OPTIONS=$ASAN_OPTIONS"} ${LSAN_OPTIONS+"LSAN_OPTIONS=$LSAN_OPTIONS"} \
    ${UBSAN_OPTIONS+"UBSAN_OPTIONS=$UBSAN_OPTIONS"} ${TSAN_OPTIONS+"TSAN_OPTIONS=$TSAN_OPTIONS"} \
    ${G_SLICE+"G_SLICE=$G_SLICE"} \
    sh "$(dirname "$0")/../../tools/xvfb/with-xvfb.sh" 1024x768x24 \
    dbus-run-session -- "$@" || status=$?
  exit "$status"
}
