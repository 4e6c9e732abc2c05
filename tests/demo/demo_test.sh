#!/usr/bin/env bash
# The offline demo as a user starts it: scripts/demo builds its variant,
# starts the local feed server and the program, here on a display of the
# test's own; demo_probe, a second X client, waits for the first read, checks
# the form and the update notice and closes the window, which ends the demo.
# Usage: demo_test.sh SOURCE_DIR DEMO_PROBE
set -euo pipefail
source_dir=$1
probe=$2
work=$(mktemp -d)
xvfb=
demo=
finish() {
  # scripts/demo, its server and its program are one process group.
  [ -z "$demo" ] || kill -- -"$demo" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$work/displayfd" 2>/dev/null &
xvfb=$!
read -r display_number <"$work/displayfd"
export DISPLAY=":$display_number"

# The first run builds the demo variant (build/demo), a few minutes.
cd "$source_dir"
setsid scripts/demo >"$work/demo.log" 2>&1 &
demo=$!
# The sample feed's ounce price, dollar rate and gold coin price, as the form shows them.
if ! "$probe" "$demo" 900 "4,986" "1,598,000" "1,985,000,000"; then
  echo "--- scripts/demo said:" >&2
  tail -n 30 "$work/demo.log" >&2
  exit 1
fi
status=0
wait "$demo" || status=$?
demo=
if [ "$status" -ne 0 ]; then
  echo "scripts/demo ended with status $status:" >&2
  tail -n 30 "$work/demo.log" >&2
  exit 1
fi
echo "demo: form filled from the sample feed, update notice shown, window closed"
