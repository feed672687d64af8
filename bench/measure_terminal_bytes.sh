#!/usr/bin/env bash
# Measures what ornament-term writes to a 160 x 60 terminal in a second of
# playback of the finished ornament, in the 16 ANSI colours (TERM
# tmux-256color) and in direct colour (tmux-direct): every byte the program
# writes, ncurses' and the picture's own, as script(1) logs it between the
# program and a tmux pane. Beside it, its yardstick: the bytes of the changed
# cells' characters alone, which no way of writing can save (see
# cell_picture_bench's glyph_bytes_per_second), the least that any order of
# writing with cursor positioning and cursor forward sends (its
# floor_bytes_per_second), and the bound. Playback is
# measured once the drawing has ended by itself (40.3 s). Fails (status 1)
# when a colour mode writes more than the bound.
#
#   bench/measure_terminal_bytes.sh [SECONDS [BOUND]]  (default 5 s, 300000 bytes/s;
#                                                       build/ must be built with the tests)
#
# ORNAMENT_TERM_BEFORE=PATH measures another build of ornament-term too, at
# the same time, for a before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
bound=${2:-300000}
term_bin=$(realpath build/apps/ornament-term)
record_bin=$(realpath build/apps/ornament-record)
before_bin=${ORNAMENT_TERM_BEFORE:+$(realpath "$ORNAMENT_TERM_BEFORE")}
# shellcheck source=../tests/e2e/terminal_lib.sh
source tests/e2e/terminal_lib.sh

# run NAME PROGRAM TERM: PROGRAM in a 160 x 60 pane, its output logged.
run() {
  tm new-session -d -s "$1" -x 160 -y 60 \
    "env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM TERM=$3 LANG=C.UTF-8 LC_ALL=C.UTF-8 \
     script -qf --log-out $work/$1.log -c '$2'; sleep 600"
}
size() { stat -c %s "$work/$1.log"; }
# script(1) outlives the pane it runs in, and the program with it: both end
# on script's SIGTERM, before the tmux server goes.
stop_scripts() { pkill -TERM -f -- "--log-out $work/" || true; }
at_exit stop_scripts

names=()
for term in tmux-256color tmux-direct; do
  run "ours-$term" "$term_bin" "$term"
  names+=("ours-$term")
  if [[ -n $before_bin ]]; then
    run "before-$term" "$before_bin" "$term"
    names+=("before-$term")
  fi
done
sleep 44 # the drawing is over after 40.3 s; playback goes on until a key
declare -A start
for name in "${names[@]}"; do start[$name]=$(size "$name"); done
sleep "$seconds"
failed=0
for name in "${names[@]}"; do
  rate=$((($(size "$name") - start[$name]) / seconds))
  verdict=""
  if [[ $name == ours-* ]]; then
    verdict=" (must be <= $bound)"
    ((rate <= bound)) || failed=1
  fi
  printf '%-22s %8d bytes/s in playback%s\n' "$name" "$rate" "$verdict"
done
counters=$(build/bench/cell_picture_bench --benchmark_filter=WritePlaybackFrame \
  --benchmark_format=console 2>/dev/null)
echo "yardstick, the changed cells alone: $(grep -o -m1 'glyph_bytes_per_second=[^ ]*' <<<"$counters")"
echo "the least any writing with these moves sends: $(grep -o -m1 'floor_bytes_per_second=[^ ]*' <<<"$counters")"
exit "$failed"
