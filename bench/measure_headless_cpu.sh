#!/usr/bin/env bash
# Measures the CPU time of a full headless run (the whole drawing, then Esc
# at the first playback poll) beside the yardstick: the recorder as it was at
# commit f24e00a, which copies every page as it is written and asks the
# library for every sine and cosine. Both run in turns in the same session,
# and their traces and pages must be byte for byte the same. Fails when our
# run takes more than 0.2 of the yardstick's time or 16 MB of memory.
#
#   bench/measure_headless_cpu.sh [ROUNDS [RUNS]]   (default 5 rounds of 20 runs)
#
# build/ must be built. The yardstick is exported from git and built once,
# in build/yardstick-f24e00a/.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
runs=${2:-20}
yardstick_commit=f24e00a
ours=build/apps/ornament-record
yard_dir=build/yardstick-$yardstick_commit
yardstick=$yard_dir/build/apps/ornament-record
run_args=(--key '#16912:esc')

if [[ ! -x "$yardstick" ]]; then
  rm -rf "$yard_dir"
  mkdir -p "$yard_dir/src"
  git archive "$yardstick_commit" | tar -x -C "$yard_dir/src"
  cmake -S "$yard_dir/src" -B "$yard_dir/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$yard_dir/build" --target ornament-record -j"$(nproc)" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same output, to the byte.
"$yardstick" "${run_args[@]}" --trace "$work/yardstick.trace" --pages "$work/yardstick"
"$ours" "${run_args[@]}" --trace "$work/ours.trace" --pages "$work/ours"
cmp "$work/yardstick.trace" "$work/ours.trace"
for page in 0 1 2 3 4 5 6 7; do cmp "$work/yardstick/page$page.png" "$work/ours/page$page.png"; done

# Prints the user plus system seconds that RUNS runs of a recorder take.
cpu_seconds() {
  local recorder=$1 times
  TIMEFORMAT='%3U %3S'
  times=$({ time (for ((i = 0; i < runs; i++)); do "$recorder" "${run_args[@]}"; done); } 2>&1)
  awk '{ printf "%.3f", $1 + $2 }' <<<"$times"
}

ours_total=0 yard_total=0
for ((round = 1; round <= rounds; round++)); do
  y=$(cpu_seconds "$yardstick")
  o=$(cpu_seconds "$ours")
  echo "round $round: yardstick $y s, ours $o s ($runs runs each)"
  yard_total=$(awk -v a="$yard_total" -v b="$y" 'BEGIN { print a + b }')
  ours_total=$(awk -v a="$ours_total" -v b="$o" 'BEGIN { print a + b }')
done

peak_kb=$(/usr/bin/time -f '%M' "$ours" "${run_args[@]}" --trace "$work/peak.trace" \
  --pages "$work/peak" 2>&1 >/dev/null | tail -n1)

total_runs=$((rounds * runs))
awk -v y="$yard_total" -v o="$ours_total" -v n="$total_runs" -v kb="$peak_kb" 'BEGIN {
  printf "yardstick (%s): %.2f ms CPU a run\n", "'"$yardstick_commit"'", 1000 * y / n
  printf "ours:                %.2f ms CPU a run\n", 1000 * o / n
  printf "ratio:               %.3f (must be <= 0.2, goal 0.1)\n", o / y
  printf "peak memory:         %.1f MB with trace and pages (must be < 16)\n", kb / 1024
  exit !(o / y <= 0.2 && kb < 16 * 1024)
}'
