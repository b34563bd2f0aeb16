#!/usr/bin/env bash
# Makes "Tavrin Screen Saver Setup.exe" and "Tavrin Screen Saver.zip" in
# OUT_DIR from the staged Windows screen saver and the installer.
#   make_packages.sh STAGE_DIR INSTALLER_EXE ICON OUT_DIR MAKER_NAME README VERSION VERSION_TEXT
# VERSION is the screen saver's as four numbers (1.2.0.0), VERSION_TEXT as
# it shows it (1.02).
# Without a staged screen saver it says so and makes nothing.
set -euo pipefail
stage=$1 installer=$2 icon=$3 out=$4 maker=$5 readme=$6 version=$7 version_text=$8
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
mkdir -p "$files"
cp "$stage/$scr" "$stage/Clock.swf" "$stage/s14.mp3" "$stage/Scr11.inf" "$files/"
cp "$installer" "$files/Tavrin Screen Saver.exe"
cp -r "$stage/licenses" "$files/licenses"
cp "$readme" "$files/README.txt"

# The licence files by folder and name, for the setup to install and the
# uninstaller to remove one by one (it removes exactly what it put there),
# then their folders, deepest first.
list="$out/licenses.nsh"
: > "$list"
while IFS= read -r rel; do
  case "$rel" in *[\"\$\`\\]*) echo "make_packages: unsafe file name $rel" >&2; exit 1;; esac
  # The folder below licenses\ as "" or "\sub\folder", and the file's path.
  dir=$(dirname "$rel"); [ "$dir" = . ] && dir="" || dir="\\${dir//\//\\}"
  printf '!insertmacro LICENSE_FILE "%s" "%s"\n' "$dir" "${rel//\//\\}" >> "$list"
done < <(cd "$files/licenses" && find . -type f -printf '%P\n' | LC_ALL=C sort)
while IFS= read -r rel; do
  printf '!insertmacro LICENSE_FOLDER "\\%s"\n' "${rel//\//\\}" >> "$list"
done < <(cd "$files/licenses" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort -r)

makensis -V2 -NOCD \
  "-DFILES=$files" "-DLICENSES=$list" "-DICON=$icon" "-DOUTFILE=$setup" "-DMAKER=$maker" \
  "-DVERSION=$version" "-DVERSION_TEXT=$version_text" \
  "$here/setup.nsi"

# The portable zip: the same files in one folder, with the README.
rm -f "$zipfile"
(cd "$files" && zip -q -X -r "$zipfile" "$scr" Clock.swf s14.mp3 Scr11.inf "Tavrin Screen Saver.exe" \
  README.txt licenses)
echo "make_packages: $(basename "$setup") and $(basename "$zipfile") in $out"
