#!/usr/bin/env bash
# End-to-end test of ornament-term in tmux: every key acts on its first press.
# One case a run: one Enter or one Esc in playback ends the program, Enter
# held down at 10 or 25 repeats a second from the drawing on starts playback
# and ends it at its next repeat, three quick left arrows count three times
# and one more halves the speed again, and while drawing only Enter does
# anything. Prints how long each ending took, from the key to
# the status file, for the record (it judges only that the run ended).
#
# Usage: terminal_first_press.sh ORNAMENT_TERM ORNAMENT_RECORD
set -euo pipefail

term_bin=$(realpath "$1")
record_bin=$(realpath "$2")
# shellcheck source=terminal_lib.sh
source "$(dirname "$0")/terminal_lib.sh"
# shellcheck source=picture_speed.sh
source "$(dirname "$0")/picture_speed.sh"

now_ms() { date +%s%3N; }
# When the run ended: the moment its ending was written down, in ms.
ended_at_ms() { stat -c %.3Y "$work/$1.how" | tr -d .; }

# to_playback NAME: a run of its own, with playback started by one Enter.
to_playback() {
  start_run "$1" 100 40 ""
  eventually 30 has_braille "$1" || fail "$1: no picture"
  tm send-keys -t "$1" Enter
  eventually 30 cycles_pages "$1" || fail "$1: Enter did not start playback"
}

# ended_after NAME KEYS...: types the keys and checks that the run ends, as a
# person sees it: with status 0 and the terminal given back.
ended_after() {
  local name=$1 from
  shift
  from=$(now_ms)
  tm send-keys -t "$name" "$@"
  check_ending "$name" 0 exit
  echo "measured: $name: $(($(ended_at_ms "$name") - from)) ms from the key to the end"
}

# held NAME PERIOD: Enter repeated every PERIOD seconds until the run ends.
held() {
  local name=$1 period=$2 from
  repeats=0
  from=$(now_ms)
  while [[ ! -e $work/$name.status ]] && ((repeats < 100)); do
    tm send-keys -t "$name" Enter
    repeats=$((repeats + 1))
    sleep "$period"
  done
  check_ending "$name" 0 exit
  echo "measured: $name: $(($(ended_at_ms "$name") - from)) ms and $repeats repeats from the first press to the end"
}

# ---- the cases --------------------------------------------------------------
to_playback enter
ended_after enter Enter

to_playback esc
ended_after esc Escape

for rate in 10 25; do
  start_run "held$rate" 100 40 ""
  eventually 30 has_braille "held$rate" || fail "held$rate: no picture"
  held "held$rate" "0.$(printf %03d $((1000 / rate)))"
  # One press starts playback, the next ends it. A busy machine sees the end
  # a few presses later, as the program needs time to go; a held Enter that
  # did not act on its first press would go on far longer.
  ((repeats <= 12)) || fail "held$rate: $repeats presses before the end"
done

to_playback arrows
tm send-keys -t arrows Left Left Left
slows_to arrows 20 capture arrows
tm send-keys -t arrows Left
slows_to arrows 10 capture arrows
ended_after arrows Escape

# While drawing, keys other than Enter are read and ignored.
start_run drawing 100 40 ""
eventually 30 has_braille drawing || fail "drawing: no picture"
tm send-keys -t drawing Escape Left Left Right x
# Once the program has read the keys and drawn on, they changed nothing (a
# run that ended would leave the shell's screen, without braille).
eventually 30 input_taken drawing || fail "drawing: the keys were never read"
capture drawing >"$work/drawing.picture-after-keys"
drew_on() { has_braille drawing && ! capture drawing | cmp -s - "$work/drawing.picture-after-keys"; }
eventually 30 drew_on || fail "drawing: the drawing stopped after the keys"
[[ ! -e $work/drawing.status ]] || fail "drawing: a key other than Enter ended the run"
tm send-keys -t drawing Enter
eventually 30 cycles_pages drawing || fail "drawing: Enter did not start playback"
pass "drawing: keys other than Enter changed nothing; Enter started playback"
ended_after drawing Escape

echo "PASS"
