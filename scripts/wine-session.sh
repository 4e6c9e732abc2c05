# shellcheck shell=bash
# A private Xvfb and a running Wine prefix (build/win/wine-prefix) for the
# Windows programs run here; sourced by test-windows and windows-screenshots,
# from the repository's top directory, with TOVREL_WIN_SYSROOT set.
#
#   wine_session_start NAME   starts them (NAME for messages); exports DISPLAY
#                             and WINEPREFIX; the screen is 1920x1080 unless
#                             TOVREL_WINE_SCREEN gives another WxH
#   wine_session_stop         stops only what wine_session_start started

wine_session_xvfb_pid=""

wine_session_start() {
  export WINEPREFIX="$PWD/build/win/wine-prefix"
  # Xvfb picks a free display number and writes it to the pipe. The screen
  # is the Linux tests' private display's.
  local display_fd display_number
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -noreset -nolisten tcp -screen 0 "${TOVREL_WINE_SCREEN:-1920x1080}x24" \
    >/dev/null 2>&1 &
  wine_session_xvfb_pid=$!
  read -r -t 10 -u "$display_fd" display_number || {
    echo "$1: Xvfb did not start" >&2
    return 1
  }
  exec {display_fd}<&-
  export DISPLAY=":$display_number"

  # The prefix is made here, once, so that the first programs do not wait for
  # it in turn. The Wine server and the services the programs need stay up
  # for the whole session, started here with no output: a helper that a
  # program's own Wine process started would hold that program's output open,
  # and whoever reads it (ctest) would wait for it until its time-out.
  # A server left over from an interrupted session is ended first.
  scripts/wine-run --sysroot "$TOVREL_WIN_SYSROOT" cmd /c exit
  # The user's proxy settings: a direct connection, with no automatic
  # detection, which would look for a configuration script on the network
  # (Wine's own default when nothing is set). The proxy tests set their own.
  scripts/wine-run reg add \
    'HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings\Connections' \
    /v DefaultConnectionSettings /t REG_BINARY /f \
    /d 460000000100000001000000000000000000000000000000 >/dev/null 2>&1
  # The display's DPI is Wine's 96 unless a program is given another (the
  # tests of the window at each DPI set it for their own programs): one left
  # by an interrupted run goes.
  scripts/wine-run reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
  wineserver -k 2>/dev/null || true
  wineserver -w
  wineserver -p </dev/null >/dev/null 2>&1
  scripts/wine-run net start RpcSs </dev/null >/dev/null 2>&1
}

wine_session_stop() {
  # Only this prefix's Wine server, and only the Xvfb started here.
  wineserver -k 2>/dev/null || true
  [ -z "$wine_session_xvfb_pid" ] || kill "$wine_session_xvfb_pid" 2>/dev/null || true
}
