#!/bin/sh
# The editor's fuzz cases read by VS Code's own JSONC reader: installs the npm package
# jsonc-parser into WORK, runs the fuzz test of MCP_TEST with its cases written out, and has
# Node parse every text (comments and trailing commas allowed) and compare it with the tree
# our reader gave.
#
#   edit_reference.sh MCP_TEST CHECK_JS WORK
#
# An npm registry that cannot be reached skips the test (status 77), except under CI (the
# variable CI set), where it fails; any other failure to install fails.
set -u
test_bin=$1
check=$2
work=$3
mkdir -p "$work"
module=$work/node_modules/jsonc-parser
if [ ! -f "$module/package.json" ]; then
  if ! npm install --prefix "$work" --no-audit --no-fund --no-save jsonc-parser@3.3.1 \
    >"$work/npm.log" 2>&1; then
    cat "$work/npm.log" >&2
    if grep -q -E 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH' "$work/npm.log" &&
      [ -z "${CI:-}" ]; then
      echo "SKIP: the npm registry cannot be reached to install jsonc-parser" >&2
      exit 77
    fi
    echo "FAIL: npm could not install jsonc-parser" >&2
    exit 1
  fi
fi
QX_EDIT_FUZZ_OUT=$work/cases.jsonl "$test_bin" --gtest_filter='EditFuzzTest.*' >"$work/fuzz.log" 2>&1 || {
  cat "$work/fuzz.log" >&2
  exit 1
}
node "$check" "$module" "$work/cases.jsonl"
