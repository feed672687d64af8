#!/usr/bin/env bash
# Measures the CPU that ornament takes as a screensaver, drawing into a
# 1920 x 1080 window of another client that it was given (--window-id, as
# XScreenSaver gives its hacks a window), in both phases, beside
# plain-presenter in a window of the same size in the same X server:
#   drawing   the saver drawing the ornament  / plain-presenter at 60 pages/s
#   playback  the saver's playback            / plain-presenter at 30 pages/s
# The saver takes no keys, so its playback is measured once the drawing has
# ended by itself (after 40.3 s). Runs its own Xvfb. Fails (status 1) when a
# phase's ratio is over the bound.
#
# The yardstick's own figure swings about twofold with the machine's load,
# so the two run at once, side by side on a screen three windows wide
# (plain-presenter centred, the host window at the left: neither covers the
# other), and are measured over the very same seconds, in five slices: the
# ratio checked is the median of the five slices' ratios. A figure is the
# CPU time of all of a process's threads, as the scheduler counts it (see
# window_cpu_lib.sh), in percent of one core. The X server's, which draws
# for both, is given beside them.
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

start_xvfb "$((3 * width))x${height}"
xserver=${pids[-1]}
# The host: a plain window of another client at (0, 0), its id on its first line.
coproc HOST { exec "$host_window" "$width" "$height"; }
pids+=($HOST_PID)
read -r -t 15 -u "${HOST[0]}" window

# start_plain PAGES-PER-SECOND: plain-presenter beside the host, shown.
start_plain() {
  "$plain" "$width" "$height" "$1" >/dev/null &
  pids+=($!)
  plain_pid=$!
  timeout 10 xdotool search --sync --onlyvisible --name '^plain-presenter$' >/dev/null
  sleep 2
}

# stop PID: ends one of the processes started.
stop() {
  kill "$1"
  wait "$1" || true
  local others=() pid
  for pid in "${pids[@]}"; do [[ $pid == "$1" ]] || others+=("$pid"); done
  pids=("${others[@]}")
}

# ours PROGRAM: sets `drawing` and `playback` (each: ours, plain's, the X
# server's CPU use and the median ratio) for PROGRAM drawing into the window.
ours() {
  start_plain 60
  local started=$SECONDS saver
  "$1" --window-id "$window" --cycle 600 &
  saver=$!
  pids+=($saver)
  sleep 1
  drawing=$(measure_side_by_side "$saver" "$plain_pid" "$xserver")
  stop "$plain_pid"
  start_plain 30
  sleep $((started + 43 - SECONDS))  # the drawing is over after 40.3 s
  playback=$(measure_side_by_side "$saver" "$plain_pid" "$xserver")
  stop "$plain_pid"
  stop "$saver"
}

# report PHASE "OURS PLAIN XSERVER RATIO" RATE [LABEL]: one line; `failed`
# is set when the ratio is over the bound. With a LABEL (another build's
# figures) there is no bound.
failed=0
report_side_by_side() {
  local o p x r
  read -r o p x r <<<"$2"
  printf '%-9s %-8s %5s %% CPU, plain-presenter %5s %% CPU at %s pages/s (X server %5s %%), ' \
    "$1" "${4:-ornament}" "$o" "$p" "$3" "$x"
  if [[ -n ${4:-} ]]; then
    echo "median ratio $r"
    return
  fi
  awk -v r="$r" -v bound="$bound" \
    'BEGIN { printf "median ratio %s (must be <= %s)\n", r, bound; exit !(r <= bound) }' ||
    failed=1
}

if [[ -n $before ]]; then
  ours "$before"
  before_drawing=$drawing before_playback=$playback
fi
ours build/apps/ornament

echo "screensaver in a window of ${width}x${height}, $seconds s a phase"
if [[ -n $before ]]; then
  report_side_by_side drawing "$before_drawing" 60 before
  report_side_by_side playback "$before_playback" 30 before
fi
report_side_by_side drawing "$drawing" 60
report_side_by_side playback "$playback" 30
exit "$failed"
