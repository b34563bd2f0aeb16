#!/usr/bin/env bash
# Checks that C and C++ files are formatted as .clang-format says
# (clang-format --dry-run -Werror): those changed since BASE, by default
# the point where this branch left main (on main itself: the last commit),
# or every tracked file with --all. `clang-format -i FILE` puts one right.
# Files a generator writes ("do not edit" on their first lines) are left
# as their generator writes them.
#   scripts/check-format.sh [--all | BASE]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
format=$(command -v clang-format-14 || command -v clang-format) ||
  { echo "check-format: clang-format is missing (scripts/setup-deps.sh)" >&2; exit 1; }
pattern=('*.c' '*.cpp' '*.h')
if [ "${1:-}" = --all ]; then
  mapfile -t files < <(git ls-files -- "${pattern[@]}")
else
  base=${1:-}
  if [ -z "$base" ]; then
    base=$(git merge-base HEAD main 2>/dev/null || true)
    if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
      base=$(git rev-parse --verify -q HEAD~1 || git hash-object -t tree /dev/null)
    fi
  fi
  mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- "${pattern[@]}")
fi
mapfile -t files < <(for f in "${files[@]}"; do head -3 "$f" | grep -q "do not edit" || echo "$f"; done)
if [ "${#files[@]}" = 0 ]; then
  echo "check-format: no C or C++ file to check"
  exit 0
fi
"$format" --dry-run -Werror "${files[@]}"
echo "check-format: ${#files[@]} files formatted as .clang-format says"
