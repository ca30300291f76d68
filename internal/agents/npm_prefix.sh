# Sourced by the tests that install the apps' own tools from npm.
#
# npm_prefix PREFIX PACKAGES [NPM ARGUMENTS...]: installs PACKAGES (one string, blank-
# separated, with versions) into PREFIX, unless the last install there was of the same list.
# A registry that cannot be reached skips the test (exit 77); any other failure fails it,
# with npm's output (exit 1).
npm_prefix() {
  np_prefix=$1
  np_pkgs=$2
  shift 2
  [ "$(cat "$np_prefix/.installed" 2>/dev/null)" = "$np_pkgs" ] && return 0
  mkdir -p "$np_prefix"
  # shellcheck disable=SC2086
  if ! npm install --prefix "$np_prefix" --no-audit --no-fund --loglevel=error "$@" $np_pkgs \
    >"$np_prefix/npm.log" 2>&1; then
    if ! npm ping >/dev/null 2>&1; then
      echo "the npm registry cannot be reached: skipped"
      exit 77
    fi
    cat "$np_prefix/npm.log" >&2
    exit 1
  fi
  echo "$np_pkgs" >"$np_prefix/.installed"
}
