#!/usr/bin/env bash
# Measures the CPU that ornament's window takes, in both phases, beside
# plain-presenter (the same six pages at the same rate, in a window of the
# same size, uploaded and stretched by the renderer in one pass):
#   drawing   ornament drawing the ornament   / plain-presenter at 60 pages/s
#   playback  ornament's default playback     / plain-presenter at 30 pages/s
# Runs its own Xvfb, so it needs no desktop. Fails (status 1) when a phase's
# ratio is over the bound. See window_cpu_lib.sh for how a figure is taken.
#
#   bench/measure_window_cpu.sh [SECONDS [BOUND]]  (default 10 s, 0.15; build/ must be built)
#
# SDL_RENDER_DRIVER (e.g. software, opengl) is passed on to both programs.
# Without it each takes its own: plain-presenter SDL's first choice (OpenGL,
# on Xvfb a software rasteriser), ornament SDL's software renderer instead of
# a software OpenGL. ORNAMENT_BEFORE=PATH measures another build of ornament
# too, in the same X server, for a before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
bound=${2:-0.15}
# The drawing lasts about 40 s; its measurement must end well before.
((seconds >= 1 && seconds <= 30)) || { echo "SECONDS must be 1..30" >&2; exit 2; }
source bench/window_cpu_lib.sh
before=$(before_build)

start_xvfb 1280x1024

# ours PROGRAM: sets drawing, playback and geometry for PROGRAM's window.
ours() {
  "$1" &
  pids+=($!)
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^ornament ' | head -n1)
  xdotool windowfocus --sync "$window"
  sleep 1
  drawing=$(measure "${pids[-1]}")
  xdotool key Return  # playback from here on
  sleep 2
  playback=$(measure "${pids[-1]}")
  geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
  stop_last
}
if [[ -n $before ]]; then
  ours "$before"
  before_drawing=$drawing before_playback=$playback
fi
ours build/apps/ornament

plain_drawing=$(plain_at "${geometry%x*}" "${geometry#*x}" 60)
plain_playback=$(plain_at "${geometry%x*}" "${geometry#*x}" 30)

echo "window $geometry, renderer ${SDL_RENDER_DRIVER:-as each program chooses}, $seconds s a phase"
if [[ -n $before ]]; then
  report drawing "$before_drawing" "$plain_drawing" 60 before
  report playback "$before_playback" "$plain_playback" 30 before
fi
report drawing "$drawing" "$plain_drawing" 60
report playback "$playback" "$plain_playback" 30
exit "$failed"
