#!/usr/bin/env bash
# Measures the CPU that ornament takes as a screensaver, drawing into a
# 1920 x 1080 window of another client that it was given (--window-id, as
# XScreenSaver gives its hacks a window), in both phases, beside
# plain-presenter in a window of the same size in the same X server:
#   drawing   the saver drawing the ornament  / plain-presenter at 60 pages/s
#   playback  the saver's playback            / plain-presenter at 30 pages/s
# The saver takes no keys, so its playback is measured once the drawing has
# ended by itself (after 40.3 s). Runs its own Xvfb. Fails (status 1) when a
# phase's ratio is over the bound. See window_cpu_lib.sh for how a figure is
# taken.
#
#   bench/measure_saver_cpu.sh [SECONDS [BOUND]]  (default 10 s, 0.08;
#                                                  build/ must be built with the tests)
#
# ORNAMENT_BEFORE=PATH measures another build of ornament too, in the same X
# server, for a before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
bound=${2:-0.08}
((seconds >= 1 && seconds <= 30)) || { echo "SECONDS must be 1..30" >&2; exit 2; }
width=1920 height=1080
host_window=build/tests/e2e/e2e_host_window
source bench/window_cpu_lib.sh
before=$(before_build)

start_xvfb "${width}x${height}"
# The host: a plain window of another client, its id on its first line.
coproc HOST { exec "$host_window" "$width" "$height"; }
pids+=($HOST_PID)
read -r -t 15 -u "${HOST[0]}" window

# ours PROGRAM: sets drawing and playback for PROGRAM drawing into the window.
ours() {
  local started=$SECONDS
  "$1" --window-id "$window" --cycle 600 &
  pids+=($!)
  sleep 1
  drawing=$(measure "${pids[-1]}")
  sleep $((started + 43 - SECONDS))  # the drawing is over after 40.3 s
  playback=$(measure "${pids[-1]}")
  stop_last
}
if [[ -n $before ]]; then
  ours "$before"
  before_drawing=$drawing before_playback=$playback
fi
ours build/apps/ornament

plain_drawing=$(plain_at "$width" "$height" 60)
plain_playback=$(plain_at "$width" "$height" 30)

echo "screensaver in a window of ${width}x${height}, $seconds s a phase"
if [[ -n $before ]]; then
  report drawing "$before_drawing" "$plain_drawing" 60 before
  report playback "$before_playback" "$plain_playback" 30 before
fi
report drawing "$drawing" "$plain_drawing" 60
report playback "$playback" "$plain_playback" 30
exit "$failed"
