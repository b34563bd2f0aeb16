#!/usr/bin/env bash
# The Windows part of ./test.sh: installs what it needs, cross-builds the
# screen saver, builds the installer, the setup package and the test
# helpers, and runs the tests under Wine on Xvfb with ctest. Prints how
# long it took; exits non-zero when anything fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
started=$(date +%s)
report() { echo "Windows part took $(( $(date +%s) - started )) s"; }
trap report EXIT

# Each step's time goes to TAVRIN_TIMINGS when test.sh asks for it.
step_started=$SECONDS
step_done() {
  [ -n "${TAVRIN_TIMINGS:-}" ] && echo "$1: $((SECONDS - step_started)) s" >> "$TAVRIN_TIMINGS"
  step_started=$SECONDS
}

"$top/scripts/setup-wine.sh"
"$top/scripts/setup-win-deps.sh"
TAVRIN_WIN_BUILD_DIR=${TAVRIN_WIN_BUILD_DIR:-$top/build-win} "$top/scripts/build-win-deps.sh"
step_done "Windows set-up and libraries"
"$top/scripts/build-win.sh"
"$top/scripts/build-wintest.sh"
step_done "Windows build"
cd "${TAVRIN_WINTEST_BUILD_DIR:-$top/build-wintest}"
status=0
ctest --output-on-failure -j 2 --timeout 900 || status=$?
step_done "Wine tests"
exit "$status"
