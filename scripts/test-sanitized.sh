#!/usr/bin/env bash
# Builds the program and its unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the unit tests and the
# X11 program tests there. Leaks are reported, except the memory that
# fontconfig and cairo keep for the life of the process
# (tests/sanitize/lsan.supp).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$(dirname "$0")/common.sh"
build=${TAVRIN_ASAN_BUILD_DIR:-$top/build-asan}
cmake_generator_args "$top"
# Test discovery runs the test programs while building: the options hold then too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$top/tests/sanitize/lsan.supp:print_suppressions=0"
# Warnings are errors in the plain build only: with the sanitizers GCC
# reports overlaps and sizes in library code that cannot happen.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_SANITIZE=ON
fi
cmake --build "$build" -j "$(nproc)" --target forms_tests saver_tests analysis_tests tavrin_scr clock_swf assets
cd "$build"
# The package test needs the Debian package, which only the plain build makes.
ctest --output-on-failure -j 2 --timeout 600 -L 'unit|x11' -LE package "$@"
