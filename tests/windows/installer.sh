#!/usr/bin/env bash
# Builds the NSIS installer and the zip, checks the zip's tree, and uses the
# installer as a Windows user would, under Wine:
# a silent install into Program Files with a Start-menu entry, the installed
# program started until its window shows, then a silent uninstall that
# leaves nothing behind.
#
#   installer.sh CPACK CPACK_CONFIG SCRATCH_DIR WINE_RUN [WINE_RUN_ARGUMENT...]
#
# Needs an X display for the window (exits 77, skipped, without one). The
# program's start-up reads go to a closed local proxy port, so nothing leaves
# the machine.
set -euo pipefail
cpack=$1
config=$2
scratch=$3
shift 3
wine_run=("$@")

if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: skipped"
  exit 77
fi
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
"$cpack" --config "$config" -G "NSIS;ZIP" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack"; }
zip=$(find "$scratch" -maxdepth 1 -name 'Tovrel-*-win64.zip' | head -n 1)
[ -n "$zip" ] || fail "no Tovrel-*-win64.zip in $scratch"
listing=$("$(dirname "$cpack")/cmake" -E tar tf "$zip")
top=$(basename "$zip" .zip)
for file in bin/tovrel.exe bin/tcl86.dll bin/tk86.dll bin/zlib1.dll bin/Tovrel.ico \
  lib/tcl8.6/init.tcl lib/tk8.6/tk.tcl; do
  grep -qx "$top/$file" <<<"$listing" || fail "not in the zip: $top/$file"
done
echo "zip: $(basename "$zip"), $(stat -c %s "$zip") bytes"
installer=$(find "$scratch" -maxdepth 1 -name 'Tovrel-*-win64.exe' | head -n 1)
[ -n "$installer" ] || fail "no Tovrel-*-win64.exe in $scratch"
echo "installer: $(basename "$installer"), $(stat -c %s "$installer") bytes"
file "$installer" | grep -q 'PE32+ executable.*x86-64' ||
  fail "the installer is not a 64-bit program: $(file -b "$installer")"

unix_path() { "${wine_run[@]}" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
program_files=$(unix_path 'C:\Program Files')
installed="$program_files/Tovrel"
drive_c=$(dirname "$program_files")
start_menu_links() { find "$drive_c/" -path '*Start Menu*' -name 'Tovrel.lnk' 2>/dev/null; }

# A run that failed half-way may have left an installation.
if [ -e "$installed/Uninstall.exe" ]; then
  "${wine_run[@]}" 'C:\Program Files\Tovrel\Uninstall.exe' /S || true
  for _ in $(seq 120); do [ -e "$installed/bin/tovrel.exe" ] || break; sleep 0.5; done
fi
[ ! -e "$installed/bin/tovrel.exe" ] || fail "an earlier installation is still there"

"${wine_run[@]}" "$installer" /S </dev/null || fail "the installer failed"
for file in bin/tovrel.exe bin/tcl86.dll bin/tk86.dll bin/zlib1.dll bin/Tovrel.ico \
  lib/tcl8.6/init.tcl lib/tk8.6/tk.tcl Uninstall.exe; do
  [ -e "$installed/$file" ] || fail "not installed: Program Files/Tovrel/$file"
done
# 64-bit: the installer wrote into the 64-bit Program Files, not "Program Files (x86)".
[ ! -e "$drive_c/Program Files (x86)/Tovrel" ] || fail "installed as a 32-bit program"
[ -n "$(start_menu_links)" ] || fail "no Start-menu entry"
echo "installed into C:\\Program Files\\Tovrel with $(start_menu_links | wc -l) Start-menu entry"

export https_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9 no_proxy= NO_PROXY=
"${wine_run[@]}" 'C:\Program Files\Tovrel\bin\tovrel.exe' </dev/null >/dev/null 2>&1 &
program=$!
shown=""
for _ in $(seq 120); do
  if xwininfo -root -tree 2>/dev/null | grep -q 'Kestanor'; then
    shown=yes
    break
  fi
  kill -0 "$program" 2>/dev/null || break
  sleep 0.5
done
if [ -n "$shown" ]; then
  echo "the installed program's window is shown"
  [ -z "${TOVREL_INSTALLER_SHOT:-}" ] || { sleep 2; import -window root "$TOVREL_INSTALLER_SHOT"; }
fi
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
[ -n "$shown" ] || fail "the installed program showed no window"

"${wine_run[@]}" 'C:\Program Files\Tovrel\Uninstall.exe' /S </dev/null || fail "uninstaller"
# The uninstaller goes on from a copy of itself in the temporary folder.
for _ in $(seq 120); do
  [ -e "$installed" ] || break
  sleep 0.5
done
[ ! -e "$installed" ] || fail "left behind: $(find "$installed" | head -n 5)"
[ -z "$(start_menu_links)" ] || fail "the Start-menu entry is left"
echo "uninstalled without a trace"
