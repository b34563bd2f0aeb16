#!/usr/bin/env bash
# Builds, with MinGW, the installer, the test helper programs and the setup
# package and zip (from the staged Windows files in build-win/stage, when
# they are there) into build-wintest/, where ctest then runs the tests
# under Wine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_WINTEST_BUILD_DIR:-$top/build-wintest}
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
if command -v ccache >/dev/null 2>&1; then
  gen+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top/tests/wine" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DTAVRIN_WIN_STAGE="${TAVRIN_WIN_STAGE:-$top/build-win/stage}" \
    -DTAVRIN_LINUX_BUILD="${TAVRIN_BUILD_DIR:-$top/build}"
fi
cmake --build "$build" -j 2
