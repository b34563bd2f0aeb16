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
  xvfb xserver-xephyr xdotool x11-utils x11-apps cmake ninja-build python3
)
source "$(dirname "$0")/common.sh"
install_missing_packages "${PKGS[@]}"
