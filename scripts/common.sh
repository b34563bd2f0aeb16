# Shell functions shared by the set-up and build scripts; sourced, never run.

# Installs those of the named Debian packages that are not installed yet
# (after one apt-get update), waiting for another install's package lock.
install_missing_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local apt=(apt-get -o DPkg::Lock::Timeout=600)
  [ "$(id -u)" -ne 0 ] && apt=(sudo "${apt[@]}")
  export DEBIAN_FRONTEND=noninteractive
  "${apt[@]}" update -qq
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# Sets the array `gen` to the CMake arguments every build of the tree
# takes: Ninja when present, and ccache, which shares compiled objects
# between checkouts of the tree (paths below TOP are hashed relative to it).
#   cmake_generator_args TOP
cmake_generator_args() {
  gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  if command -v ccache >/dev/null 2>&1; then
    gen+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$1" CCACHE_NOHASHDIR=true
  fi
}
