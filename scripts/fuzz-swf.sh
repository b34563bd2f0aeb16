#!/usr/bin/env bash
# Builds the SWF fuzz target with clang (libFuzzer, ASan, UBSan) in its own
# build folder and runs it for a bounded time on a corpus seeded with the
# clock movie and small fixtures. Exits non-zero when it finds a crash, a
# hang or a leak; the input that did it is kept as build-fuzz/crash-*.
#   scripts/fuzz-swf.sh [SECONDS]   (default 60)
set -euo pipefail
SECONDS_TO_RUN="${1:-60}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${SWF_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"

cmake -S "$ROOT/swf/fuzz" -B "$BUILD" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" -j2

mkdir -p "$BUILD/seeds" "$BUILD/corpus"
# The dictionary: the names and strings kept in swf/fuzz/swf.dict, and the
# tag and action codes the seed writer takes from the player's code table.
"$BUILD/swf_seed_corpus" "$BUILD/seeds" "$BUILD/codes.dict"
cat "$ROOT/swf/fuzz/swf.dict" "$BUILD/codes.dict" > "$BUILD/swf.dict"

# ASan keeps freed blocks in a quarantine (256 MB by default) to catch
# use after free; that, not the target, made a long run's resident memory
# climb to hundreds of MB. A smaller one still catches recent reuse and
# keeps the memory figure meaningful: anything the target kept per input
# would show against the lower RSS limit.
export ASAN_OPTIONS="quarantine_size_mb=64${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
# Found inputs go into corpus/ and are reused by the next run; inputs that
# once failed are kept in swf/fuzz/regressions and run first every time.
# An input is a hang when it runs for a minute: each of its frames ends by
# the frame budget after some 60,000 actions or 60 MB of script work, and
# twelve such frames (two players, six frames) take about 4 s under the
# sanitizers on a quiet machine and three times that on a busy one. A
# loop that no budget ends still runs into the minute.
"$BUILD/fuzz_swf" \
  -max_total_time="$SECONDS_TO_RUN" -timeout=60 -rss_limit_mb=1024 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$BUILD/" -dict="$BUILD/swf.dict" \
  "$BUILD/corpus" "$BUILD/seeds" "$ROOT/swf/fuzz/regressions"
echo "fuzz-swf: no crash in ${SECONDS_TO_RUN}s"
