#!/usr/bin/env bash
# Makes the Debian package from a finished build: the install rules into a
# scratch root under /usr, the documentation Debian asks for, run-time
# dependencies read from the program by dpkg-shlibdeps, then dpkg-deb.
#
# usage: scripts/make-deb.sh <build folder> <version> <output .deb>
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
version=$2
out=$3
name=tavrin-screensaver
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/src/debian/$name

DESTDIR=$root cmake --install "$build" --prefix /usr --strip > /dev/null
program=$(find "$root/usr/lib" -name 'Tavrin Screen Saver.scr' -type f)
strip --remove-section=.comment "$program"

# Documentation: the copyright file with every licence we ship, and the
# changelog of a package that is its own upstream.
doc=$root/usr/share/doc/$name
mkdir -p "$doc"
# A licence text as a DEP-5 field body: each line indented, blank lines ".".
as_field() { sed -e 's/[[:space:]]*$//' -e 's/^$/./' -e 's/^/ /' "$1"; }
licenses=$top/assets/licenses
python3 - "$top/packaging/copyright.in" "$doc/copyright" \
  "$(as_field "$licenses/FONT-NOTICE")" "$(as_field "$licenses/OFL.txt")" "$(as_field "$licenses/quran-json.txt")" <<'PY'
import sys
src, dst, notice, ofl, quran = sys.argv[1:]
text = open(src, encoding="utf-8").read()
text = text.replace("@FONT_NOTICE@", notice).replace("@OFL@", ofl).replace("@QURAN_JSON@", quran)
open(dst, "w", encoding="utf-8").write(text)
PY
# Its newest entry is the release being packaged: a new version needs a
# new entry, written by hand.
newest=$(sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p' "$top/packaging/changelog")
if [ "$newest" != "$version" ]; then
  echo "make-deb: packaging/changelog's newest entry is for $newest, not $version (cmake/version.cmake)" >&2
  exit 1
fi
gzip -9n < "$top/packaging/changelog" > "$doc/changelog.gz"

# Ownership and modes as Debian wants them, whatever the umask was.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$program" "$root"/usr/libexec/xscreensaver/$name

# Run-time dependencies: the libraries the program links against, and the
# GStreamer plugins it plays the MP3 with (decoder, playbin, sound output),
# which no link shows.
mkdir -p "$root/DEBIAN"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$name" "$name" > "$work/src/debian/control"
shlibs=$(cd "$work/src" && dpkg-shlibdeps -O "${program#"$work/src/"}" | sed -n 's/^shlibs:Depends=//p')
maintainer=$(sed -n 's/.*kPackageMaintainer = "\(.*\)";/\1/p' "$top/saver/maker/maker.h")

cat > "$root/DEBIAN/control" <<CONTROL
Package: $name
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $shlibs, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good
Recommends: xscreensaver | xsecurelock, fonts-hosny-amiri, fonts-dejavu-core
Section: x11
Priority: optional
Description: screen saver with a recitation of sura 14 of the Qur'an
 Tavrin Screen Saver plays a recorded recitation of sura 14 (Ibrahim) of
 the Qur'an and shows the verse being recited in large vowelled Arabic
 script, with an analogue clock, a framed background and a scrolling
 credit line.
 .
 It runs as an XScreenSaver program (tavrin-screensaver) and under
 xsecurelock. With several screens the recitation is heard once and every
 screen shows the same verse.
CONTROL
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$(dirname "$out")"
dpkg-deb --root-owner-group -Zxz --build "$root" "$out" > /dev/null
echo "$out"
