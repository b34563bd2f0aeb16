#!/usr/bin/env bash
# Configures and builds everything (program, assets, tests) into build/.
# The runnable program and its files end up in build/stage/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$(dirname "$0")/common.sh"
build=${TAVRIN_BUILD_DIR:-$top/build}
cmake_generator_args "$top"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# TAVRIN_WERROR=ON turns compiler warnings into errors (test.sh and CI).
if [ -n "${TAVRIN_WERROR:-}" ]; then
  cmake -S "$top" -B "$build" -DTAVRIN_WERROR="$TAVRIN_WERROR" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
