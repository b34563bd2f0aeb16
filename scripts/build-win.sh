#!/usr/bin/env bash
# Cross-builds the Windows screen saver with MinGW-w64 into build-win/:
# the libraries first (scripts/build-win-deps.sh, reused once built), then
# the program. The result is build-win/stage/ (Tavrin Screen Saver.scr,
# Clock.swf, s14.mp3, Scr11.inf, licenses/) and a zip of it,
# build-win/tavrin-screen-saver-windows.zip.
#   scripts/build-win.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$(dirname "$0")/common.sh"
out=${TAVRIN_WIN_BUILD_DIR:-$top/build-win}
host_build=${TAVRIN_BUILD_DIR:-$top/build}
t0=$SECONDS

"$top/scripts/setup-win-deps.sh"
TAVRIN_WIN_BUILD_DIR=$out "$top/scripts/build-win-deps.sh"

# The clock movie is made by a generator that runs on this machine: the
# native build's.
if [ ! -f "$host_build/CMakeCache.txt" ]; then
  TAVRIN_BUILD_DIR=$host_build "$top/scripts/build.sh"
else
  cmake --build "$host_build" --target swfgen -j2
fi

cmake_generator_args "$top"
# Only the MinGW builds of the libraries: never the build machine's own.
export PKG_CONFIG_LIBDIR=$out/deps/lib/pkgconfig PKG_CONFIG_PATH=
if [ ! -f "$out/program/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$out/program" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DTAVRIN_WIN_DEPS="$out/deps" \
    -DTAVRIN_HOST_SWFGEN="$host_build/swf/swfgen" -DTAVRIN_STAGE_DIR="$out/stage"
fi
cmake --build "$out/program" -j2

stage=$out/stage
scr="$stage/Tavrin Screen Saver.scr"
# The program file carries cairo, pixman, HarfBuzz, libjpeg-turbo, libmpg123, zlib and the MinGW-w64
# runtime inside it: their licences go with it.
lic=$stage/licenses/windows
mkdir -p "$lic"
cp "$out/deps-src/cairo/COPYING" "$lic/cairo-COPYING.txt"
cp "$out/deps-src/cairo/COPYING-LGPL-2.1" "$lic/cairo-COPYING-LGPL-2.1.txt"
cp "$out/deps-src/cairo/COPYING-MPL-1.1" "$lic/cairo-COPYING-MPL-1.1.txt"
cp "$out/deps-src/pixman/COPYING" "$lic/pixman-COPYING.txt"
cp "$out/deps-src/harfbuzz/COPYING" "$lic/harfbuzz-COPYING.txt"
cp "$out/deps-src/mpg123/COPYING" "$lic/mpg123-COPYING.txt"
cp "$out/deps-src/libjpeg-turbo/LICENSE.md" "$lic/libjpeg-turbo-LICENSE.md"
cp "$out/deps-src/libjpeg-turbo/README.ijg" "$lic/libjpeg-turbo-README.ijg.txt"
# The IJG licence asks for this sentence beside a program shipped without
# the library's source.
echo "This software is based in part on the work of the Independent JPEG Group." > "$lic/libjpeg-turbo-NOTICE.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$lic/zlib-copyright.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$lic/mingw-w64-runtime-copyright.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$lic/gcc-runtime-copyright.txt"
x86_64-w64-mingw32-strip "$scr"
for f in Clock.swf s14.mp3 Scr11.inf licenses; do
  [ -e "$stage/$f" ] || { echo "build-win: $f is missing from $stage" >&2; exit 1; }
done
# Everything the program file imports must come with Windows.
dlls=$(x86_64-w64-mingw32-objdump -p "$scr" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
echo "build-win: $(basename "$scr") $(stat -c %s "$scr") bytes, imports: $dlls"
zip_file=$out/tavrin-screen-saver-windows.zip
rm -f "$zip_file"
(cd "$stage" && zip -qr "$zip_file" "Tavrin Screen Saver.scr" Clock.swf s14.mp3 Scr11.inf licenses)
echo "build-win: $stage and $zip_file ready in $((SECONDS - t0)) s"
