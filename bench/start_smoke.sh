#!/usr/bin/env bash
# Smoke test of the whole-process tools: starts a private Xvfb and the local
# feed server, then runs the floor, the start-to-first-result harness, one
# profiled start and the program's start to its painted result once each,
# and one round of the floor and each start in pairs (paired_runs), which
# must refuse a failed run. Asserts no timing.
# Usage: start_smoke.sh BENCH_DIRECTORY
set -euo pipefail
bench=$1
work=$(mktemp -d /tmp/tovrel-start-smoke-XXXXXX)
xvfb_pid=
server_pid=
# The status of a stopped server is no verdict on the run.
cleanup() {
  [ -z "$server_pid" ] || { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true; }
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
# Most steps fail without a word of their own (grep -q): name the one.
trap 'echo "start_smoke.sh: line $LINENO failed: $BASH_COMMAND" >&2' ERR

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -noreset -nolisten tcp 3>"$work/displayfd" 2>/dev/null &
xvfb_pid=$!
read -r display_number <"$work/displayfd"
export DISPLAY=":$display_number"

"$bench/feed_server" >"$work/server" &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/server" ] && break; sleep 0.05; done
read -r port ca_file <"$work/server"

"$bench/floor_window"
"$bench/start_to_result" "$port" "$ca_file"
"$bench/start_profile" "$port" "$ca_file" | grep -q '^in_process_total '

"$bench/start_to_paint" "$port" "$ca_file"

# Both stop their own clocks and report to the runner; a command that does
# not (start_to_result) is timed to its exit.
"$bench/paired_runs" --warmup 0 --rounds 1 --output "$work/paired.json" \
  -- "$bench/floor_window" -- "$bench/start_to_paint" "$port" "$ca_file"
grep -q '"start_to_paint"' "$work/paired.json"
grep -q '"peak_rss_kib"' "$work/paired.json"
[ "$(grep -c '"reported": true' "$work/paired.json")" -eq 2 ]
"$bench/paired_runs" --warmup 0 --rounds 1 --output "$work/exits.json" \
  -- "$bench/floor_window" -- "$bench/start_to_result" "$port" "$ca_file"
grep -q '"reported": false' "$work/exits.json"

# A run that fails, by its exit status or by a signal, fails the runner with
# the command named and no figures written.
must_fail() {
  if "$bench/paired_runs" --warmup 0 --rounds 1 --output "$work/failed.json" \
    -- "$bench/floor_window" -- "$@" 2>"$work/stderr"; then
    echo "paired_runs passed a failed run of $*" >&2
    exit 1
  fi
  grep -q "^paired_runs: $1 " "$work/stderr"
  [ ! -e "$work/failed.json" ]
}
must_fail false
must_fail sh -c 'kill -SEGV $$'
