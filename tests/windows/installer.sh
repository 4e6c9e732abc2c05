#!/usr/bin/env bash
# Uses the packages as a Windows user would, under Wine: checks the zip's
# tree, then installs the installer silently for the current user (the
# default) and for all users, and for each checks the files, the Start-menu
# link and the uninstall entry in the matching hive, uninstalls silently with
# the entry's QuietUninstallString, and checks that no file, link or key is
# left. The current user's install is first installed over itself (the earlier
# install is removed by its own uninstaller), and the installed program is
# started until its window shows.
#
#   installer.sh PACKAGES_DIR MAKER_URL WINE_RUN [WINE_RUN_ARGUMENT...]
#
# Needs an X display for the window (exits 77, skipped, without one). The
# program's start-up reads go to a closed local proxy port, so nothing leaves
# the machine. TOVREL_INSTALLER_SHOT=FILE keeps a screenshot of the window.
set -euo pipefail
packages=$1
maker_url=$2
shift 2
wine_run=("$@")

if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: skipped"
  exit 77
fi
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

zip=$(find "$packages" -maxdepth 1 -name 'Tovrel-*-win64.zip' | head -n 1)
[ -n "$zip" ] || fail "no Tovrel-*-win64.zip in $packages"
listing=$(cmake -E tar tf "$zip")
top=$(basename "$zip" .zip)
for file in bin/tovrel.exe bin/tcl86.dll bin/tk86.dll bin/zlib1.dll bin/Tovrel.ico \
  lib/tcl8.6/init.tcl lib/tk8.6/tk.tcl LICENSE.txt; do
  grep -qx "$top/$file" <<<"$listing" || fail "not in the zip: $top/$file"
done
echo "zip: $(basename "$zip"), $(stat -c %s "$zip") bytes"
installer=$(find "$packages" -maxdepth 1 -name 'Tovrel-*-win64.exe' | head -n 1)
[ -n "$installer" ] || fail "no Tovrel-*-win64.exe in $packages"
echo "installer: $(basename "$installer"), $(stat -c %s "$installer") bytes"
file "$installer" | grep -q 'PE32+ executable.*x86-64' ||
  fail "the installer is not a 64-bit program: $(file -b "$installer")"
version=$(sed -E 's/^Tovrel-(.*)-win64$/\1/' <<<"$top")

# A Windows command's output, without carriage returns or errors.
win() { "${wine_run[@]}" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
unix_path() { win winepath -u "$1"; }
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovrel'
# The values of KEY as "NAME TYPE DATA" lines (Wine's reg separates them by
# four spaces); nothing when there is no such key.
registry_values() {
  win reg query "$1" | sed -n 's/^    \(.*\)$/\1/p' | awk -F '    ' '{ print $1 "\t" $2 "\t" $3 }' || true
}
value_of() { awk -F '\t' -v name="$2" '$1 == name { print $2 " " $3 }' <<<"$1"; }
local_app_data=$(win cmd /c echo '%LOCALAPPDATA%')
start_menu_user=$(unix_path "$(win cmd /c echo '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs")
start_menu_all=$(unix_path "$(win cmd /c echo '%ProgramData%')\\Microsoft\\Windows\\Start Menu\\Programs")
# Other installs' links live in these too; only Tovrel's counts.
tovrel_links() { find "$start_menu_user" "$start_menu_all" -name 'Tovrel*.lnk' "$@" 2>/dev/null; }

# Removes what a run that failed half-way may have left in the prefix, and the
# empty maker's key that installers before this one left behind.
clean_up() {
  local hive folder
  for hive in HKCU HKLM; do
    folder=$(value_of "$(registry_values "$hive\\$uninstall_key")" InstallLocation | cut -d ' ' -f 2-)
    [ -z "$folder" ] || win "$folder\\Uninstall.exe" /S "_?=$folder" || true
    win reg delete "$hive\\$uninstall_key" /f >/dev/null || true
    win reg delete "$hive\\Software\\Kestanor" /f >/dev/null 2>&1 || true
  done
  tovrel_links -delete
}
clean_up

# check_install MODE HIVE FOLDER LINKS_DIR
check_install() {
  local mode=$1 hive=$2 folder=$3 links=$4 installed values size listed
  installed=$(unix_path "$folder")
  for file in bin/tovrel.exe bin/tcl86.dll bin/tk86.dll bin/zlib1.dll bin/libfribidi-0.dll \
    bin/Tovrel.ico lib/tcl8.6/init.tcl lib/tk8.6/tk.tcl LICENSE.txt Uninstall.exe; do
    [ -e "$installed/$file" ] || fail "$mode: not installed: $folder\\$file"
  done
  [ -e "$links/Tovrel.lnk" ] || fail "$mode: no Start-menu link in $links"
  [ "$(tovrel_links | wc -l)" -eq 1 ] || fail "$mode: Start-menu links: $(tovrel_links)"

  values=$(registry_values "$hive\\$uninstall_key")
  [ -n "$values" ] || fail "$mode: no uninstall entry in $hive"
  echo "$mode: uninstall entry in $hive:"
  sed 's/^/    /' <<<"$values"
  size=$(find "$installed" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print int(bytes / 1024) }')
  local expected=(
    "DisplayName=REG_SZ Tovrel"
    "DisplayVersion=REG_SZ $version"
    "Publisher=REG_SZ Kestanor"
    "URLInfoAbout=REG_SZ $maker_url"
    "InstallLocation=REG_SZ $folder"
    "DisplayIcon=REG_SZ $folder\\bin\\tovrel.exe"
    "UninstallString=REG_SZ \"$folder\\Uninstall.exe\" /$mode"
    "QuietUninstallString=REG_SZ \"$folder\\Uninstall.exe\" /S /$mode"
    "NoModify=REG_DWORD 0x1"
    "NoRepair=REG_DWORD 0x1"
  )
  for pair in "${expected[@]}"; do
    [ "$(value_of "$values" "${pair%%=*}")" = "${pair#*=}" ] ||
      fail "$mode: ${pair%%=*} is '$(value_of "$values" "${pair%%=*}")', not '${pair#*=}'"
  done
  # EstimatedSize is in KiB (each file's size rounded down, at most).
  listed=$(value_of "$values" EstimatedSize)
  [[ $listed == "REG_DWORD 0x"* ]] || fail "$mode: EstimatedSize is '$listed'"
  listed=$((${listed#REG_DWORD }))
  [ "$listed" -le "$size" ] && [ "$listed" -ge $((size * 9 / 10)) ] ||
    fail "$mode: EstimatedSize $listed KiB, but the files take $size KiB"
  local other=HKLM
  [ "$hive" = HKCU ] || other=HKCU
  [ -z "$(registry_values "$other\\$uninstall_key")" ] || fail "$mode: an entry in $other too"
}

# uninstall MODE HIVE FOLDER: runs the entry's QuietUninstallString, as
# Windows' tools do, and checks that nothing is left.
uninstall() {
  local mode=$1 hive=$2 folder=$3 quiet program arguments installed
  quiet=$(value_of "$(registry_values "$hive\\$uninstall_key")" QuietUninstallString)
  quiet=${quiet#REG_SZ }
  program=${quiet#\"}
  program=${program%%\"*}
  read -r -a arguments <<<"${quiet##*\" }"
  win "$program" "${arguments[@]}" || fail "$mode: the uninstaller failed"
  # The uninstaller goes on from a copy of itself in the temporary folder and
  # removes the folder last.
  installed=$(unix_path "$folder")
  for _ in $(seq 120); do
    [ -e "$installed" ] || break
    sleep 0.5
  done
  [ ! -e "$installed" ] || fail "$mode: left behind: $(find "$installed" | head -n 5)"
  [ -z "$(tovrel_links)" ] || fail "$mode: Start-menu link left: $(tovrel_links)"
  for key in "$hive\\$uninstall_key" "$hive\\Software\\Kestanor"; do
    ! win reg query "$key" >/dev/null || fail "$mode: key left: $key"
  done
  echo "$mode: uninstalled, no file, link or key left"
}

# For the current user: the default, with no switch; then the switch.
folder="$local_app_data\\Programs\\Tovrel"
"${wine_run[@]}" "$installer" /S </dev/null || fail "the installer failed"
check_install CurrentUser HKCU "$folder" "$start_menu_user"
"${wine_run[@]}" "$installer" /S /CurrentUser </dev/null || fail "the installer failed over itself"
check_install CurrentUser HKCU "$folder" "$start_menu_user"

export https_proxy=http://127.0.0.1:9 HTTPS_PROXY=http://127.0.0.1:9 no_proxy= NO_PROXY=
"${wine_run[@]}" "$folder\\bin\\tovrel.exe" </dev/null >/dev/null 2>&1 &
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
uninstall CurrentUser HKCU "$folder"

folder='C:\Program Files\Tovrel'
"${wine_run[@]}" "$installer" /S /AllUsers </dev/null || fail "the installer failed for all users"
check_install AllUsers HKLM "$folder" "$start_menu_all"
# 64-bit: the 64-bit Program Files, not "Program Files (x86)".
[ ! -e "$(unix_path 'C:\Program Files (x86)')/Tovrel" ] || fail "installed as a 32-bit program"
uninstall AllUsers HKLM "$folder"
