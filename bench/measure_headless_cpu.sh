#!/usr/bin/env bash
# Measures the CPU time of a full headless run (the whole drawing, then Esc
# at the first playback poll) beside the yardstick: the recorder as it was at
# commit f24e00a, which copies every page as it is written and asks the
# library for every sine and cosine. Both run in turns in the same session,
# and their traces and pages must be byte for byte the same. Fails when our
# run takes more than 0.2 of the yardstick's time or 16 MB of memory, or the
# software extended type's (build-soft/, when it is built) more than 0.5.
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
run_args=(--key '#16912:esc')

source bench/yardstick.sh
yardstick=$(built_yardstick "$yardstick_commit" ornament-record)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The recorders measured, each with its bound: ours, and the build with the
# software extended type (build-soft/, scripts/exactness) where it is built.
names=(ours) programs=("$ours") bounds=(0.2)
if [[ -x build-soft/apps/ornament-record ]]; then
  names+=(soft) programs+=(build-soft/apps/ornament-record) bounds+=(0.5)
fi

# The same output, to the byte.
"$yardstick" "${run_args[@]}" --trace "$work/yardstick.trace" --pages "$work/yardstick"
for program in "${programs[@]}"; do
  "$program" "${run_args[@]}" --trace "$work/ours.trace" --pages "$work/ours"
  cmp "$work/yardstick.trace" "$work/ours.trace"
  for page in 0 1 2 3 4 5 6 7; do cmp "$work/yardstick/page$page.png" "$work/ours/page$page.png"; done
done

# Prints the user plus system seconds that RUNS runs of a recorder take.
cpu_seconds() {
  local recorder=$1 times
  TIMEFORMAT='%3U %3S'
  times=$({ time (for ((i = 0; i < runs; i++)); do "$recorder" "${run_args[@]}"; done); } 2>&1)
  awk '{ printf "%.3f", $1 + $2 }' <<<"$times"
}

yard_total=0 totals=()
for ((round = 1; round <= rounds; round++)); do
  y=$(cpu_seconds "$yardstick")
  yard_total=$(awk -v a="$yard_total" -v b="$y" 'BEGIN { print a + b }')
  line="round $round: yardstick $y s"
  for i in "${!programs[@]}"; do
    o=$(cpu_seconds "${programs[i]}")
    totals[i]=$(awk -v a="${totals[i]:-0}" -v b="$o" 'BEGIN { print a + b }')
    line+=", ${names[i]} $o s"
  done
  echo "$line ($runs runs each)"
done

peak_kb=$(/usr/bin/time -f '%M' "$ours" "${run_args[@]}" --trace "$work/peak.trace" \
  --pages "$work/peak" 2>&1 >/dev/null | tail -n1)

total_runs=$((rounds * runs))
status=0
awk -v y="$yard_total" -v n="$total_runs" 'BEGIN {
  printf "yardstick (%s): %.2f ms CPU a run\n", "'"$yardstick_commit"'", 1000 * y / n }'
for i in "${!programs[@]}"; do
  awk -v y="$yard_total" -v o="${totals[i]}" -v n="$total_runs" -v name="${names[i]}" \
    -v bound="${bounds[i]}" 'BEGIN {
    printf "%-6s %.2f ms CPU a run, ratio %.3f (must be <= %s)\n", name ":", 1000 * o / n, o / y, bound
    exit !(o / y <= bound)
  }' || status=1
done
awk -v kb="$peak_kb" 'BEGIN {
  printf "peak memory: %.1f MB with trace and pages (must be < 16)\n", kb / 1024
  exit !(kb < 16 * 1024)
}' || status=1
exit "$status"
