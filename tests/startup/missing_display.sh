#!/usr/bin/env bash
# Starts the program without a display and checks that it ends at once, by
# itself and not by a signal, with exactly one line on standard error that
# names the missing display and nothing on standard output.
# Usage: missing_display.sh PROGRAM
set -uo pipefail
program="$1"
limit_seconds=5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

start=$(date +%s%N)
env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 20 "$program" >stdout.txt 2>stderr.txt </dev/null
status=$?
elapsed_ms=$((($(date +%s%N) - start) / 1000000))

problems=()
if ((status == 0)); then
  problems+=("exit status 0; expected a failure")
elif ((status >= 128)); then
  problems+=("exit status $status: ended by a signal (or killed after 20 s)")
fi
if compgen -G "core*" >/dev/null; then
  problems+=("a core file was written")
fi
if ((elapsed_ms > limit_seconds * 1000)); then
  problems+=("took ${elapsed_ms} ms; expected under ${limit_seconds} s")
fi
if [[ -s stdout.txt ]]; then
  problems+=("standard output is not empty")
fi
lines=$(wc -l <stderr.txt)
if [[ "$lines" != 1 || -n "$(tail -c1 stderr.txt)" ]]; then
  problems+=("standard error holds $lines line(s), expected exactly one ending in a newline")
fi
if ! grep -qi 'display' stderr.txt; then
  problems+=("standard error does not mention the display")
fi

echo "exit status $status after ${elapsed_ms} ms"
echo "--- standard error:"
cat stderr.txt
echo "--- standard output:"
cat stdout.txt
if ((${#problems[@]} > 0)); then
  printf 'FAILED: %s\n' "${problems[@]}"
  exit 1
fi
echo "ok"
