#!/usr/bin/env bash
# Builds the Windows build's libraries statically for MinGW-w64 from
# Debian's own source packages: pixman and cairo (drawing, the same cairo as
# on Linux), HarfBuzz (Arabic shaping), libjpeg-turbo (JPEG bitmaps in clock
# movies), libmpg123 (decoding the recording for its analysis) and
# GoogleTest (the Windows unit tests). Installs them into build-win/deps; a library already there is not
# built again. zlib comes from Debian's libz-mingw-w64-dev.
#   scripts/build-win-deps.sh            (after scripts/setup-win-deps.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${TAVRIN_WIN_BUILD_DIR:-$top/build-win}
deps=$out/deps
src=$out/deps-src
host=x86_64-w64-mingw32
jobs=${TAVRIN_JOBS:-2}
mkdir -p "$deps/lib/pkgconfig" "$deps/include" "$src"

export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
export PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig PKG_CONFIG_PATH=

# Unpacks Debian's original source tarball of a package into $src/<pkg>.
fetch() {
  local pkg=$1
  [ -d "$src/$pkg" ] && return
  (cd "$src" && rm -rf "$pkg.tmp" && mkdir "$pkg.tmp" && cd "$pkg.tmp" &&
    apt-get source --tar-only -qq "$pkg" >/dev/null 2>&1 &&
    tar xf "$(ls ${pkg}_*.orig.tar.* | head -1)" &&
    dir=$(find . -mindepth 1 -maxdepth 1 -type d | head -1) &&
    mv "$dir" "../$pkg") || { echo "cannot fetch the source of $pkg (deb-src entries: scripts/setup-win-deps.sh)" >&2; exit 1; }
  rm -rf "$src/$pkg.tmp"
}

built() { [ -f "$deps/.built-$1" ]; }
mark() { touch "$deps/.built-$1"; }

timed() {
  local name=$1; shift
  local t0=$SECONDS
  "$@" > "$src/$name.log" 2>&1 || { tail -30 "$src/$name.log"; echo "building $name failed (log: $src/$name.log)" >&2; exit 1; }
  echo "build-win-deps: $name built in $((SECONDS - t0)) s"
}

build_pixman() {
  fetch pixman
  cd "$src/pixman"
  ./configure --host=$host --prefix="$deps" --enable-static --disable-shared \
    --disable-gtk --disable-libpng --disable-openmp
  make -j"$jobs" -C pixman install
  make install-pkgconfigDATA
}

build_cairo() {
  fetch cairo
  cd "$src/cairo"
  [ -f Makefile ] && make distclean >/dev/null 2>&1 || true
  # The unpacked tree's generated files must look newer than their sources,
  # or make asks for the exact automake that made them.
  touch aclocal.m4 && touch configure config.h.in && find . -name Makefile.in -exec touch {} +
  # cairo's configure adds _FORTIFY_SOURCE, which MinGW resolves in libssp.
  # A static cairo never gets the DllMain that would set up its locks; the
  # program draws on one thread only, so it is built without them.
  CFLAGS="-O2 -DCAIRO_WIN32_STATIC_BUILD -DCAIRO_NO_MUTEX=1" LIBS="-lssp" \
  ./configure --host=$host --prefix="$deps" --enable-static --disable-shared \
    --enable-win32 --enable-win32-font --disable-ft --disable-fc --disable-xlib --disable-xcb \
    --disable-png --disable-ps --disable-pdf --disable-svg --disable-script --disable-interpreter \
    --disable-trace --disable-gobject --disable-full-testing --disable-gtk-doc \
    --disable-symbol-lookup --disable-valgrind
  make -j"$jobs" -C src install
}

build_harfbuzz() {
  fetch harfbuzz
  cd "$src/harfbuzz"
  # HarfBuzz builds as one translation unit; with no glib, ICU or FreeType
  # it shapes OpenType fonts from their bytes, which is all we need. The
  # program shapes on one thread only: no locks (HB_NO_MT).
  mkdir -p build-mingw "$deps/include/harfbuzz"
  $CXX -std=c++11 -O2 -fno-exceptions -fno-rtti -fno-threadsafe-statics -DHB_NO_MT \
    -Isrc -c src/harfbuzz.cc -o build-mingw/harfbuzz.o
  rm -f "$deps/lib/libharfbuzz.a"
  $AR rcs "$deps/lib/libharfbuzz.a" build-mingw/harfbuzz.o
  cp src/hb.h src/hb-*.h "$deps/include/harfbuzz/"
  version=$(sed -n "s/^  version: '\([0-9.]*\)'.*/\1/p" meson.build | head -1)
  cat > "$deps/lib/pkgconfig/harfbuzz.pc" <<PC
prefix=$deps
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: harfbuzz
Description: HarfBuzz text shaping library (static, MinGW)
Version: ${version:-6.0.0}
Libs: -L\${libdir} -lharfbuzz
Cflags: -I\${includedir}/harfbuzz
PC
}

build_libjpeg_turbo() {
  fetch libjpeg-turbo
  # Without its SIMD code (it would need nasm); a clock movie's few small
  # pictures are decoded once.
  cmake -S "$src/libjpeg-turbo" -B "$src/libjpeg-turbo/build-mingw" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DTAVRIN_WIN_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
  cmake --build "$src/libjpeg-turbo/build-mingw" -j"$jobs"
  cmake --install "$src/libjpeg-turbo/build-mingw"
}

build_mpg123() {
  fetch mpg123
  cd "$src/mpg123"
  [ -f Makefile ] && make distclean >/dev/null 2>&1 || true
  touch aclocal.m4 && touch configure && find . -name Makefile.in -exec touch {} +
  # The program links the decoding library only. This version's configure
  # cannot leave out the player and the output library, so only the
  # decoding library is built, and it is installed by hand with its headers
  # and pkg-config file.
  ./configure --host=$host --prefix="$deps" --enable-static --disable-shared \
    --disable-modules --with-default-audio=dummy --with-cpu=x86-64 --disable-network
  make -j"$jobs" src/libmpg123/libmpg123.la
  cp src/libmpg123/.libs/libmpg123.a "$deps/lib/"
  cp src/libmpg123/mpg123.h src/libmpg123/fmt123.h "$deps/include/"
  cp libmpg123.pc "$deps/lib/pkgconfig/"
}

build_googletest() {
  fetch googletest
  cmake -S "$src/googletest" -B "$src/googletest/build-mingw" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DTAVRIN_WIN_DEPS="$deps" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
    -DBUILD_GMOCK=OFF -DBUILD_SHARED_LIBS=OFF -Dgtest_force_shared_crt=ON
  cmake --build "$src/googletest/build-mingw" -j"$jobs"
  cmake --install "$src/googletest/build-mingw"
}

for lib in pixman cairo harfbuzz libjpeg-turbo mpg123 googletest; do
  if built $lib; then continue; fi
  timed $lib "build_${lib//-/_}"
  mark $lib
done
