#!/usr/bin/env bash
# Configures and builds everything (program, assets, tests) into build/.
# The runnable program and its files end up in build/stage/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TAVRIN_BUILD_DIR:-$top/build}
gen=()
command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
# ccache, when present, shares compiled objects between checkouts of the tree
# (paths below the top folder are hashed relative to it).
if command -v ccache >/dev/null 2>&1; then
  gen+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=true
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# TAVRIN_WERROR=ON turns compiler warnings into errors (test.sh and CI).
if [ -n "${TAVRIN_WERROR:-}" ]; then
  cmake -S "$top" -B "$build" -DTAVRIN_WERROR="$TAVRIN_WERROR" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
