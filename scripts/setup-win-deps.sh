#!/usr/bin/env bash
# Installs what the Windows cross-build needs: the MinGW-w64 compilers (posix
# threads), zlib for MinGW, the build tools of the dependencies' own builds,
# and source-package entries so that scripts/build-win-deps.sh can fetch
# Debian's sources of cairo, pixman and HarfBuzz. The source entries are a
# copy of the machine's own apt sources with their type changed, so they
# point wherever the machine's packages already come from.
# Safe to run again.
set -euo pipefail
PKGS=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev
  cmake ninja-build pkg-config meson autoconf automake libtool make
  dpkg-dev xz-utils zip python3
)
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

need_update=0
# deb822 sources (Debian 12) and one-line sources (older layouts).
for src in /etc/apt/sources.list.d/*.sources; do
  [ -f "$src" ] || continue
  case "$src" in *-src.sources) continue ;; esac
  grep -q '^Types:.*deb-src' "$src" && continue
  dst="${src%.sources}-src.sources"
  if [ ! -f "$dst" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$src" | $SUDO tee "$dst" >/dev/null
    need_update=1
  fi
done
if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list &&
   [ ! -f /etc/apt/sources.list.d/tavrin-src.list ]; then
  grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
    $SUDO tee /etc/apt/sources.list.d/tavrin-src.list >/dev/null
  need_update=1
fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Other installs may hold the package lock for a while: wait for it.
apt=($SUDO apt-get -o DPkg::Lock::Timeout=600)
if [ ${#missing[@]} -gt 0 ] || [ "$need_update" = 1 ]; then
  "${apt[@]}" update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
