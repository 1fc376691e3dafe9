#!/usr/bin/env bash
# The web build's bots under Node against the native game's: each run's journal must be the same line
# for line, with the same exit code. Usage: web/test/bots.sh [web build folder] [native binary]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
web="$(cd "${1:-$here/../../build/web}" && pwd)"
native="$(realpath "${2:-$here/../../build/default/hallpass}")"
export NODE_PATH=/usr/share/nodejs
for f in hallpass.js hallpass.wasm hallpass.data; do
  [ -f "$web/$f" ] || { echo "web bots: $web/$f is missing: build the web preset first" >&2; exit 1; }
done
[ -x "$native" ] || { echo "web bots: no native game at $native" >&2; exit 1; }

runs=(
  "--level 0 --bot level --frames 6000"
  "--level 1 --bot level --frames 9000"
  "--level 2 --bot level --frames 12000"
  "--level 3 --bot level --frames 12000"
  "--scene 3 --bot tutorial --frames 20000"
)
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0
for run in "${runs[@]}"; do
  rm -rf "$scratch/data" && mkdir -p "$scratch/data"
  set +e
  t0=$(date +%s%N)
  # shellcheck disable=SC2086
  "$native" --headless --seed 1 --data-dir "$scratch/data" $run >"$scratch/native.out" 2>&1
  native_code=$?
  t1=$(date +%s%N)
  # Node reads the preloaded content from the folder the script lies in; the data folder is in memory.
  # shellcheck disable=SC2086
  (cd "$web" && node --no-experimental-fetch hallpass.js --headless --seed 1 --data-dir /data $run) >"$scratch/web.out" 2>&1
  web_code=$?
  t2=$(date +%s%N)
  set -e
  if [ "$native_code" -eq 2 ] && grep -q "unknown bot" "$scratch/native.out"; then
    echo "web bots: skipped, the game has no such bot yet: $run"
    continue
  fi
  grep '^bot:' "$scratch/native.out" >"$scratch/native.bot" || true
  grep '^bot:' "$scratch/web.out" >"$scratch/web.bot" || true
  # A run that never reached its bot (a missing .data file still exits 0) has no journal: a failure.
  if [ "$web_code" -ne "$native_code" ] || [ ! -s "$scratch/web.bot" ] || ! diff -u "$scratch/native.bot" "$scratch/web.bot"; then
    echo "web bots: FAILED $run (native exit $native_code, web exit $web_code)"
    tail -20 "$scratch/web.out"
    failed=1
  else
    echo "web bots: same journal ($(wc -l <"$scratch/web.bot") lines, exit $web_code): $run"
  fi
  if [ -z "${ratio:-}" ]; then # the first run, day 1: wall time of the same headless run, web over native
    ratio=$(awk -v n=$((t1 - t0)) -v w=$((t2 - t1)) 'BEGIN { printf "%.2f", w / n }')
    echo "figure web_native_time_ratio_level_1 $ratio x"
  fi
done
echo "figure web_wasm_bytes $(stat -c %s "$web/hallpass.wasm") B"
echo "figure web_data_bytes $(stat -c %s "$web/hallpass.data") B"
echo "figure web_js_bytes $(stat -c %s "$web/hallpass.js") B"
exit "$failed"
