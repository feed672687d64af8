#!/usr/bin/env bash
# Measures how long the drawing lasts in real time through terminal links of
# set speeds: ornament-term in a 160 x 60 tmux pane, its output passed on by
# e2e_slow_link at RATE bytes a second (the pane itself reads at once).
# Esc is typed every quarter second from the start: it acts only once
# playback has begun, so the program ends when the drawing does. The
# yardstick: the drawing's 40.3 s on the program's clock, and the same run
# with no limit.
#
#   bench/measure_slow_terminal.sh [RATE...]  (default: unlimited 50000 5000;
#                                              build/ must be built)
#
# ORNAMENT_TERM=PATH measures another build of ornament-term.
set -euo pipefail
cd "$(dirname "$0")/.."
read -r -a rates <<<"${*:-0 50000 5000}"
term_bin=$(realpath "${ORNAMENT_TERM:-build/apps/ornament-term}")
record_bin=$(realpath build/apps/ornament-record)
link_bin=$(realpath build/tests/e2e/e2e_slow_link)
# shellcheck source=../tests/e2e/terminal_lib.sh
source tests/e2e/terminal_lib.sh

measure() {
  local rate=$1 name="rate$1-$$" start command="$term_bin"
  ((rate == 0)) || command="$link_bin $rate $term_bin"
  start=$(date +%s%N)
  tm new-session -d -s "$name" -x 160 -y 60 \
    "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 sh -c '$command; date +%s%N > $work/$name.end; sleep 600'"
  until [[ -s $work/$name.end ]] || (($(date +%s%N) - start > 150 * 1000000000)); do
    tm send-keys -t "$name" Escape
    sleep 0.25
  done
  [[ -s $work/$name.end ]] || { echo "$name: did not end"; return 1; }
  local label="$rate bytes/s"
  ((rate != 0)) || label="no limit"
  echo "$label: the drawing ends at $(((($(cat "$work/$name.end") - start) / 1000000 + 50) / 100 ))e-1 s" |
    sed 's/\([0-9]\)e-1/.\1/'
}

for rate in "${rates[@]}"; do measure "$rate" & done
wait
