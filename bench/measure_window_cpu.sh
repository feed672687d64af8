#!/usr/bin/env bash
# Measures the CPU that ornament's window takes, in both phases, beside
# plain-presenter (the same six pages at the same rate, in a window of the
# same size, uploaded and stretched by the renderer in one pass):
#   drawing   ornament drawing the ornament   / plain-presenter at 60 pages/s
#   playback  ornament's default playback     / plain-presenter at 30 pages/s
# Runs its own Xvfb, so it needs no desktop. A figure is the process's user
# plus system time over the measured seconds, from /proc/PID/stat. Fails
# (status 1) when a phase's ratio is over the bound.
#
#   bench/measure_window_cpu.sh [SECONDS [BOUND]]  (default 10 s, 0.6; build/ must be built)
#
# SDL_RENDER_DRIVER (e.g. software, opengl) is passed on to both programs.
# Without it each takes its own: plain-presenter SDL's first choice (OpenGL,
# on Xvfb a software rasteriser), ornament SDL's software renderer instead of
# a software OpenGL.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
bound=${2:-0.6}
# The drawing lasts about 40 s; its measurement must end well before.
((seconds >= 1 && seconds <= 30)) || { echo "SECONDS must be 1..30" >&2; exit 2; }
ornament=build/apps/ornament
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

fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [[ -s "$fdfile" ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$fdfile")"
rm -f "$fdfile"

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Prints the CPU use of PID over the measured seconds, in percent of one core.
measure() {
  local pid=$1 before after
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  after=$(cpu_ticks "$pid")
  awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%.1f", 100 * t / hz / s }'
}

"$ornament" &
pids+=($!)
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^ornament ' | head -n1)
xdotool windowfocus --sync "$window"
sleep 1
ours_drawing=$(measure "${pids[-1]}")
xdotool key Return  # playback from here on
sleep 2
ours_playback=$(measure "${pids[-1]}")
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
kill "${pids[-1]}"
wait "${pids[-1]}" || true
unset 'pids[-1]'

# plain-presenter WIDTH HEIGHT PAGES-PER-SECOND: its CPU use.
plain_at() {
  "$plain" "${geometry%x*}" "${geometry#*x}" "$1" >/dev/null &
  pids+=($!)
  timeout 10 xdotool search --sync --onlyvisible --name '^plain-presenter$' >/dev/null
  sleep 2
  measure "${pids[-1]}"
  kill "${pids[-1]}"
  wait "${pids[-1]}" || true
  unset 'pids[-1]'
}
plain_drawing=$(plain_at 60)
plain_playback=$(plain_at 30)

echo "window $geometry, renderer ${SDL_RENDER_DRIVER:-as each program chooses}, $seconds s a phase"
failed=0
report() {
  printf '%-9s ornament %5s %% CPU, plain-presenter %5s %% CPU at %s pages/s, ' "$1" "$2" "$3" "$4"
  awk -v a="$2" -v b="$3" -v bound="$bound" \
    'BEGIN { r = a / b; printf "ratio %.2f (must be <= %s)\n", r, bound; exit !(r <= bound) }' ||
    failed=1
}
report drawing "$ours_drawing" "$plain_drawing" 60
report playback "$ours_playback" "$plain_playback" 30
exit "$failed"
