#!/usr/bin/env bash
# Sets up what is missing (Debian packages, build, assets) and runs every
# test: unit tests on the fake platform, the real program under Xvfb, the
# asset and script checks, and a bounded fuzzing run of the movie player;
# then the Windows part: the cross-built programs under Wine
# (scripts/test-windows.sh; TAVRIN_WINDOWS_TESTS=0 leaves it out).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/setup-deps.sh"
"$top/scripts/build.sh"
build=${TAVRIN_BUILD_DIR:-$top/build}
if [ -x "$top/scripts/fuzz-swf.sh" ]; then
  # Its log is long; only its verdict and the crash input's name matter.
  "$top/scripts/fuzz-swf.sh" "${TAVRIN_FUZZ_SECONDS:-120}" > "$build/fuzz-swf.log" 2>&1 ||
    { tail -40 "$build/fuzz-swf.log"; exit 1; }
  tail -1 "$build/fuzz-swf.log"
fi
linux_status=0
(cd "$build" && ctest --output-on-failure -j 2 --timeout 600) || linux_status=$?
windows_status=0
if [ "${TAVRIN_WINDOWS_TESTS:-1}" != 0 ]; then
  "$top/scripts/test-windows.sh" || windows_status=$?
fi
if [ "$linux_status" != 0 ] || [ "$windows_status" != 0 ]; then
  echo "test.sh: failures (Linux part: status $linux_status, Windows part: status $windows_status)"
  exit 1
fi
