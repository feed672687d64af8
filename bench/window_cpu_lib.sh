# Sourced by the window's CPU measurements (measure_window_cpu.sh,
# measure_saver_cpu.sh): their own Xvfb, the CPU use of a process over the
# measured seconds, and the yardstick, plain-presenter (the same six pages
# at the same rate in a window of the same size, uploaded and stretched by
# the renderer in one pass). A figure of `measure` is the process's user plus
# system time over the measured seconds, from /proc/PID/stat, in percent of
# one core; `measure_side_by_side` takes several processes over the same
# seconds, from the scheduler's own account.
#
# The caller sets `seconds` and `bound`, and runs from the repository's top.

plain=build/bench/plain-presenter
pids=()
cleanup() {
  # The programs first, then their X server once they have let go of it.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT

# start_xvfb WIDTHxHEIGHT: an X server of that screen size, as DISPLAY.
start_xvfb() {
  local fdfile
  fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$fdfile" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 50); do [[ -s "$fdfile" ]] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
}

# stop_last: ends the process started last.
stop_last() {
  kill "${pids[-1]}"
  wait "${pids[-1]}" || true
  unset 'pids[-1]'
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# measure PID: its CPU use over the measured seconds.
measure() {
  local pid=$1 before after
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%.1f", 100 * t / hz / s }'
}

# plain_at WIDTH HEIGHT PAGES-PER-SECOND: plain-presenter's CPU use.
plain_at() {
  "$plain" "$1" "$2" "$3" >/dev/null &
  pids+=($!)
  timeout 10 xdotool search --sync --onlyvisible --name '^plain-presenter$' >/dev/null
  sleep 2
  measure "${pids[-1]}"
  stop_last
}

# report PHASE OURS PLAIN RATE [LABEL]: one line; `failed` is set when the
# ratio is over the bound. With a LABEL (another build's figures) there is
# no bound.
failed=0
report() {
  printf '%-9s %-8s %5s %% CPU, plain-presenter %5s %% CPU at %s pages/s, ' \
    "$1" "${5:-ornament}" "$2" "$3" "$4"
  if [[ -n ${5:-} ]]; then
    awk -v a="$2" -v b="$3" 'BEGIN { printf "ratio %.3f\n", a / b }'
    return
  fi
  awk -v a="$2" -v b="$3" -v bound="$bound" \
    'BEGIN { r = a / b; printf "ratio %.3f (must be <= %s)\n", r, bound; exit !(r <= bound) }' ||
    failed=1
}

# before_build: the build that ORNAMENT_BEFORE names, if any, checked.
before_build() {
  [[ -z ${ORNAMENT_BEFORE:-} || -x $ORNAMENT_BEFORE ]] ||
    { echo "ORNAMENT_BEFORE: no program $ORNAMENT_BEFORE" >&2; exit 2; }
  echo "${ORNAMENT_BEFORE:-}"
}

# cpu_ns PID: the CPU time of all of PID's threads so far, in ns: the
# scheduler's own account, where /proc/PID/stat counts in ticks of 10 ms,
# too coarse for a figure of a few ms over a slice of seconds.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }

# measure_side_by_side OURS PLAIN XSERVER: the three processes' CPU use over
# the same measured seconds, taken in five slices. Prints four numbers: each
# one's use over all the seconds, in percent of a core, and the median of
# the five slices' ratios OURS / PLAIN, which a burst of load in one slice
# does not move.
measure_side_by_side() {
  local slice ours plain xserver i samples=()
  slice=$(awk -v s="$seconds" 'BEGIN { printf "%.3f", s / 5 }')
  for ((i = 0; i <= 5; i++)); do
    ((i == 0)) || sleep "$slice"
    ours=$(cpu_ns "$1") plain=$(cpu_ns "$2") xserver=$(cpu_ns "$3")
    samples+=("$ours $plain $xserver")
  done
  printf '%s\n' "${samples[@]}" | awk -v s="$seconds" '
    { o[NR] = $1; p[NR] = $2; x[NR] = $3 }
    END {
      for (i = 2; i <= NR; i++) r[i - 1] = (o[i] - o[i - 1]) / (p[i] - p[i - 1])
      n = NR - 1
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (r[j] < r[i]) { t = r[i]; r[i] = r[j]; r[j] = t }
      printf "%.2f %.1f %.1f %.4f\n", (o[NR] - o[1]) / s / 1e7, (p[NR] - p[1]) / s / 1e7,
        (x[NR] - x[1]) / s / 1e7, r[(n + 1) / 2]
    }'
}
