#!/usr/bin/env bash
# Sets up what is missing (Debian packages, build, assets) and runs every
# test: unit tests on the fake platform, the real program under Xvfb, the
# asset and script checks, and a bounded fuzzing run of the movie player;
# then the Windows part: the cross-built programs under Wine
# (scripts/test-windows.sh; TAVRIN_WINDOWS_TESTS=0 leaves it out).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
build=${TAVRIN_BUILD_DIR:-$top/build}
# How long each part took, printed at the end (the Windows part adds its own
# lines to the same file).
export TAVRIN_TIMINGS
TAVRIN_TIMINGS=$(mktemp)
part_started=$SECONDS
part_done() { echo "$1: $((SECONDS - part_started)) s" >> "$TAVRIN_TIMINGS"; part_started=$SECONDS; }
print_timings() { echo "test.sh: time taken by each part"; sed 's/^/  /' "$TAVRIN_TIMINGS"; rm -f "$TAVRIN_TIMINGS"; }
trap print_timings EXIT
"$top/scripts/setup-deps.sh"
TAVRIN_WERROR=ON "$top/scripts/build.sh"
"$top/scripts/check-format.sh"
part_done "set-up and Linux build"
fuzz_seconds=${TAVRIN_FUZZ_SECONDS:-120}
if [ "$fuzz_seconds" = 0 ]; then
  echo "fuzz-swf: skipped (TAVRIN_FUZZ_SECONDS=0)"
else
  # Its log is long; only its verdict and the crash input's name matter.
  "$top/scripts/fuzz-swf.sh" "$fuzz_seconds" > "$build/fuzz-swf.log" 2>&1 ||
    { tail -40 "$build/fuzz-swf.log"; exit 1; }
  tail -1 "$build/fuzz-swf.log"
fi
part_done "fuzzing"
linux_status=0
(cd "$build" && ctest --output-on-failure -j 2 --timeout 600) || linux_status=$?
part_done "Linux tests (ctest)"
# The unit tests and the program under AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-asan/ (TAVRIN_SANITIZE=0 skips it).
sanitized_status=0
if [ "${TAVRIN_SANITIZE:-1}" != 0 ]; then
  "$top/scripts/test-sanitized.sh" || sanitized_status=$?
  part_done "sanitized build and tests"
fi
windows_status=0
if [ "${TAVRIN_WINDOWS_TESTS:-1}" != 0 ]; then
  "$top/scripts/test-windows.sh" || windows_status=$?
fi
if [ "$linux_status" != 0 ] || [ "$sanitized_status" != 0 ] || [ "$windows_status" != 0 ]; then
  echo "test.sh: failures (Linux part: status $linux_status, sanitized: status $sanitized_status, Windows part: status $windows_status)"
  exit 1
fi
