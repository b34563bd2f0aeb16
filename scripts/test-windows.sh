#!/usr/bin/env bash
# The Windows part of ./test.sh: installs what it needs, cross-builds the
# screen saver (when the project has its Windows build scripts), builds the
# installer, the setup package and the test helpers, and runs the tests
# under Wine on Xvfb with ctest. Prints how long it took; exits non-zero
# when anything fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
started=$(date +%s)
report() { echo "Windows part took $(( $(date +%s) - started )) s"; }
trap report EXIT

"$top/scripts/setup-wine.sh"
if [ -x "$top/scripts/setup-win-deps.sh" ]; then "$top/scripts/setup-win-deps.sh"; fi
if [ -x "$top/scripts/build-win.sh" ]; then "$top/scripts/build-win.sh"; fi
"$top/scripts/build-wintest.sh"
cd "${TAVRIN_WINTEST_BUILD_DIR:-$top/build-wintest}"
ctest --output-on-failure -j 2 --timeout 900
