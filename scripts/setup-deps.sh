#!/usr/bin/env bash
# Installs every Debian package the build, the assets and the tests need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config ninja-build
  libx11-dev libx11-xcb-dev libxcb-shm0-dev libxext-dev libxtst-dev libxrender-dev
  libxrandr-dev libxinerama-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev zlib1g-dev libjpeg62-turbo-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  libgtest-dev libgmock-dev googletest
  xvfb xserver-xephyr xdotool x11-utils x11-apps x11-xserver-utils imagemagick
  fonts-hosny-amiri fonts-dejavu-core python3 python3-fonttools
  sox libsox-fmt-mp3 lame espeak-ng
  libmpg123-dev
  clang libclang-rt-14-dev clang-format
  openbox xdg-utils
  libharfbuzz-dev xscreensaver-data xscreensaver-data-extra
  xscreensaver xsecurelock lintian
  ccache
  pulseaudio pulseaudio-utils
)
# Node.js may come from elsewhere with npm inside it; only ask Debian for it when absent.
command -v npm >/dev/null 2>&1 || PKGS+=(nodejs npm)
source "$(dirname "$0")/common.sh"
install_missing_packages "${PKGS[@]}"
