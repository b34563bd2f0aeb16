#!/usr/bin/env bash
# Sets up what is missing (Debian packages, build, assets) and runs every
# test: unit tests on the fake platform, the real program under Xvfb, the
# asset and script checks, and a bounded fuzzing run of the movie player.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup-deps.sh"
"$top/scripts/build.sh"
build=${TAVRIN_BUILD_DIR:-$top/build}
cd "$build"
ctest --output-on-failure -j 2 --timeout 600
if [ -x "$top/scripts/fuzz-swf.sh" ]; then
  "$top/scripts/fuzz-swf.sh" "${TAVRIN_FUZZ_SECONDS:-120}"
fi
