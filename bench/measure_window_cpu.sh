#!/usr/bin/env bash
# Measures the CPU that ornament's window takes in playback at the default
# speed, beside plain-presenter (the same pages at the same rate, in a window
# of the same size, uploaded and stretched by the renderer in one pass).
# Runs its own Xvfb, so it needs no desktop. The figure is the process's user
# plus system time over the measured seconds, from /proc/PID/stat.
#
#   bench/measure_window_cpu.sh [SECONDS]     (default 10; build/ must be built)
#
# SDL_RENDER_DRIVER (e.g. software, opengl) is passed on to both programs.
# Without it each takes its own: plain-presenter SDL's first choice (OpenGL,
# on Xvfb a software rasteriser), ornament SDL's software renderer instead of
# a software OpenGL.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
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
sleep 2
xdotool key Return  # playback from here on
sleep 2
ours=$(measure "${pids[-1]}")
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
kill "${pids[-1]}"
wait "${pids[-1]}" || true

"$plain" "${geometry%x*}" "${geometry#*x}" >/dev/null &
pids+=($!)
timeout 10 xdotool search --sync --onlyvisible --name '^plain-presenter$' >/dev/null
sleep 2
reference=$(measure "${pids[-1]}")

echo "window $geometry, renderer ${SDL_RENDER_DRIVER:-as each program chooses}, $seconds s of playback"
echo "ornament:        $ours % CPU"
echo "plain-presenter: $reference % CPU"
awk -v a="$ours" -v b="$reference" 'BEGIN { printf "ratio:           %.2f (must be <= 2)\n", a / b }'
