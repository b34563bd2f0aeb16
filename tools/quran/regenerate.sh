#!/usr/bin/env bash
# Rebuilds saver/recitation/script_rows.cpp (and the committed extract of the
# source text) from the pinned quran-json package, installing it when missing.
# Pass --from-extract to work from the committed extract without npm.
set -euo pipefail
cd "$(dirname "$0")"
if [[ " $* " != *" --from-extract "* && ! -f node_modules/quran-json/package.json ]]; then
  npm ci --no-audit --no-fund
fi
node convert.js "$@"
