#!/usr/bin/env bash
# Measures how long ornament takes from SIGTERM to its exit as a screensaver
# (ornament --root, drawing into the root window, as XScreenSaver kills its
# hacks when the user comes back), beside the same in its own window, at
# random moments of the drawing. Runs its own Xvfb. Prints each mode's
# median and largest time in milliseconds; fails (status 1) when a
# screensaver's largest time is over the bound.
#
#   bench/measure_saver_sigterm.sh [SAMPLES [BOUND_MS]]  (default 20, 100; build/ must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
samples=${1:-20}
bound=${2:-100}
ornament=build/apps/ornament

xvfb=
trap 'if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi' EXIT
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $fdfile && -z $(tail -c1 "$fdfile") ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$fdfile")"
rm -f "$fdfile"
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW

# One sample: the program runs for 1 to 3 s, then SIGTERM; milliseconds to
# its end.
sample() {
  local pid start end status=0
  "$ornament" "$@" >/dev/null 2>&1 &
  pid=$!
  sleep "$((1 + RANDOM % 3)).$((RANDOM % 10))"
  start=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid" || status=$?
  end=$(date +%s%N)
  ((status == 143)) || { echo "ornament $*: status $status after SIGTERM, not 143" >&2; exit 1; }
  echo $(((end - start) / 1000))
}

summary() {  # microseconds, one a line -> "median M ms, largest L ms"
  sort -n | awk '{v[NR] = $1} END {printf "median %.1f ms, largest %.1f ms", v[int((NR + 1) / 2)] / 1000, v[NR] / 1000}'
}

saver=() window=()
for ((i = 0; i < samples; i++)); do
  saver+=("$(sample --root)")
  window+=("$(sample)")
done
saver_summary=$(printf '%s\n' "${saver[@]}" | summary)
echo "screensaver (--root):  $saver_summary over $samples samples"
echo "own window:            $(printf '%s\n' "${window[@]}" | summary) over $samples samples"
largest=$(printf '%s\n' "${saver[@]}" | sort -n | tail -n1)
((largest <= bound * 1000)) || { echo "FAIL: a screensaver took over $bound ms to end" >&2; exit 1; }
