#!/usr/bin/env bash
# Installs the Debian packages that the Windows tests need: Wine (64-bit),
# the MinGW-w64 compilers for the installer and the test helper programs,
# NSIS for the setup package, zip, and the X tools of the test harness.
# Safe to run again: only missing packages are installed.
set -euo pipefail
PKGS=(
  wine wine64
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  nsis zip unzip
  xvfb xdotool x11-utils x11-apps cmake ninja-build python3
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
