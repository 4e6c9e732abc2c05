#!/usr/bin/env bash
# Starts and stops test_server_host, the tests' HTTPS server on the host for
# the Windows build's tests under Wine.
#
#   test_server_host.sh start DIR PROGRAM   starts PROGRAM; its control port
#                                           ends up in DIR/port.txt
#   test_server_host.sh stop DIR            stops it
set -euo pipefail
command=$1
dir=$2

if [ "$command" = stop ]; then
  if [ -e "$dir/pid" ]; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid"
  fi
  exit 0
fi

"$0" stop "$dir"
mkdir -p "$dir"
rm -f "$dir/port.txt"
"$3" "$dir/port.txt" </dev/null >"$dir/log.txt" 2>&1 &
echo $! >"$dir/pid"
for _ in $(seq 100); do
  [ ! -s "$dir/port.txt" ] || exit 0
  sleep 0.05
done
echo "test_server_host did not start" >&2
cat "$dir/log.txt" >&2
exit 1
