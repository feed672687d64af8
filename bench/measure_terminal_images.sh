#!/usr/bin/env bash
# Measures what ornament-term sends, in bytes a second, as braille cells, as
# sixel images and as kitty images, side by side at the same pane: 100 x 40
# cells of 10 x 20 pixels (the images 3 x 3, 960 x 600), through a
# pseudo-terminal read as fast as the program writes. The drawing is taken
# from 5 s to 35 s, playback (which follows the drawing's 40.3 s) from 45 s
# to 55 s. The program's CPU time (user and system) for the whole run beside.
#
#   bench/measure_terminal_images.sh   (build/ must be built)
#
# ORNAMENT_TERM=PATH measures another build of ornament-term.
set -euo pipefail
cd "$(dirname "$0")/.."
term_bin=$(realpath "${ORNAMENT_TERM:-build/apps/ornament-term}")
silent_bin=$(realpath build/tests/e2e/e2e_silent_terminal)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {
  local mode=$1 out="$work/$1.out" pid start sizes=()
  E2E_CELL_PX=10x20 "$silent_bin" "$out" env -u TMUX -u STY -u DISPLAY -u WAYLAND_DISPLAY \
    TERM=xterm-256color COLORTERM=truecolor LC_ALL=C.UTF-8 "$term_bin" --graphics "$mode" &
  pid=$!
  start=$SECONDS
  for at in 5 35 45 55; do
    while ((SECONDS - start < at)); do sleep 0.05; done
    sizes+=("$(stat -c %s "$out")")
  done
  # The program is the pseudo-terminal's child (env runs it in its place).
  local cpu
  cpu=$(awk -v hz="$(getconf CLK_TCK)" '{printf "%.1f", ($14 + $15) / hz}' \
    "/proc/$(pgrep -P "$pid")/stat")
  kill -TERM "$pid"
  wait "$pid" || true
  printf '%-8s drawing %9d B/s   playback %9d B/s   CPU %5s s in 55 s\n' "$mode" \
    $(((sizes[1] - sizes[0]) / 30)) $(((sizes[3] - sizes[2]) / 10)) "$cpu" >"$work/$mode.result"
}

for mode in braille sixel kitty; do measure "$mode" & done
wait
cat "$work"/braille.result "$work"/sixel.result "$work"/kitty.result

# Through slow links the drawing keeps its 40.3 s: frames are dropped, not
# queued, images as cells. Esc is typed every quarter second from the start
# (it acts only in playback), so the program ends when the drawing does.
link_bin=$(realpath build/tests/e2e/e2e_slow_link)
through_link() {
  local mode=$1 rate=$2 start
  start=$(date +%s%N)
  (while sleep 0.25; do printf '\033'; done) | E2E_CELL_PX=10x20 "$silent_bin" \
    "$work/$mode-$rate.out" env -u TMUX -u STY TERM=xterm-256color COLORTERM=truecolor \
    LC_ALL=C.UTF-8 "$link_bin" "$rate" "$term_bin" --graphics "$mode" || true
  printf '%-8s through %7d B/s: the drawing ends at %d.%d s\n' "$mode" "$rate" \
    $((($(date +%s%N) - start) / 1000000000)) $((($(date +%s%N) - start) / 100000000 % 10)) \
    >"$work/$mode-$rate.link"
}
for mode in braille sixel kitty; do
  for rate in 50000 500000; do through_link "$mode" "$rate" & done
done
wait
cat "$work"/braille-*.link "$work"/sixel-*.link "$work"/kitty-*.link
