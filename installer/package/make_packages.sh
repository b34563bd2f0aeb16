#!/usr/bin/env bash
# Makes "Tavrin Screen Saver Setup.exe" and "Tavrin Screen Saver.zip" in
# OUT_DIR from the staged Windows screen saver and the installer.
#   make_packages.sh STAGE_DIR INSTALLER_EXE ICON OUT_DIR MAKER_NAME
# Without a staged screen saver it says so and makes nothing.
set -euo pipefail
stage=$1 installer=$2 icon=$3 out=$4 maker=$5
here=$(cd "$(dirname "$0")" && pwd)
scr="Tavrin Screen Saver.scr"
setup="$out/Tavrin Screen Saver Setup.exe"
zipfile="$out/Tavrin Screen Saver.zip"
mkdir -p "$out"
if [ ! -f "$stage/$scr" ]; then
  echo "make_packages: no $scr in $stage yet: no setup package or zip made"
  rm -f "$setup" "$zipfile"
  exit 0
fi
for f in Clock.swf s14.mp3 Scr11.inf; do
  [ -f "$stage/$f" ] || { echo "make_packages: $stage/$f is missing" >&2; exit 1; }
done

# The files, as they will lie in the system folder.
files="$out/files"
rm -rf "$files"
mkdir -p "$files/licenses"
cp "$stage/$scr" "$stage/Clock.swf" "$stage/s14.mp3" "$stage/Scr11.inf" "$files/"
cp "$installer" "$files/Tavrin Screen Saver.exe"
cp "$stage"/licenses/* "$files/licenses/"
cp "$here/README.txt" "$files/README.txt"

# The licence files by name, for the setup to install and the uninstaller
# to remove one by one (it removes exactly what it put there).
list="$out/licenses.nsh"
: > "$list"
for f in "$files"/licenses/*; do
  name=$(basename "$f")
  case "$name" in *[\"\$\`]*) echo "make_packages: unsafe file name $name" >&2; exit 1;; esac
  printf '!insertmacro LICENSE_FILE "%s"\n' "$name" >> "$list"
done

makensis -V2 -NOCD \
  "-DFILES=$files" "-DLICENSES=$list" "-DICON=$icon" "-DOUTFILE=$setup" "-DMAKER=$maker" \
  "$here/setup.nsi"

# The portable zip: the same files in one folder, with the README.
rm -f "$zipfile"
(cd "$files" && zip -q -X -r "$zipfile" "$scr" Clock.swf s14.mp3 Scr11.inf "Tavrin Screen Saver.exe" \
  README.txt licenses)
echo "make_packages: $(basename "$setup") and $(basename "$zipfile") in $out"
