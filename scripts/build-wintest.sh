#!/usr/bin/env bash
# Builds, with MinGW, the installer, the test helper programs and the setup
# package and zip (from the staged Windows files in build-win/stage, when
# they are there) into build-wintest/, where ctest then runs the tests
# under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$(dirname "$0")/common.sh"
build=${TAVRIN_WINTEST_BUILD_DIR:-$top/build-wintest}
cmake_generator_args "$top"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top/tests/wine" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DTAVRIN_WIN_STAGE="${TAVRIN_WIN_STAGE:-$top/build-win/stage}" \
    -DTAVRIN_LINUX_BUILD="${TAVRIN_BUILD_DIR:-$top/build}"
fi
cmake --build "$build" -j 2
