#!/usr/bin/env bash
# End-to-end test of ornament's window on its own Xvfb, with real keys from
# xdotool: every key acts on its first press. One case a run: one Enter or one
# Esc in playback ends the program, Enter pressed 10 or 25 times a second (a
# key held down) from the drawing on starts playback and ends it at its next
# repeat, three quick left arrows count three times and one more halves the
# speed again, and while drawing only Enter does anything.
# Prints how long each ending took from the key, for the record (it judges
# only that the run ended).
#
#   window_first_press.sh ORNAMENT
set -euo pipefail
(($# == 1)) || { echo "usage: $0 ORNAMENT" >&2; exit 2; }
ornament=$1

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"
source "$(dirname "${BASH_SOURCE[0]}")/picture_speed.sh"

now_ms() { date +%s%3N; }

# to_playback NAME: a run of its own, with playback started by one Enter.
to_playback() {
  start "$1"
  keys Return
  eventually 30 pictures_change "$1-playing" || fail "$1: Enter did not start playback"
}

# ends_after NAME KEY [PERIOD]: types KEY once, or every PERIOD seconds while
# the program runs (a key held down), and expects the end with status 0.
ends_after() {
  local name=$1 key=$2 period=${3:-} from
  presses=0
  from=$(now_ms)
  keys "$key"
  presses=1
  while [[ -n $period ]] && ((presses < 100)); do
    sleep "$period"
    alive "$program" || break
    keys "$key"
    presses=$((presses + 1))
  done
  while alive "$program" && (($(now_ms) < from + 10000)); do sleep 0.005; done
  echo "measured: $name: $(($(now_ms) - from)) ms and $presses presses from the first to the end"
  expect_end "$name" 5
}

# picture NAME: a screenshot of the window, on standard output.
picture() {
  shot "$1"
  cat "$work/$1.ppm"
}

step "starting Xvfb"
start_xvfb

step "one Enter in playback ends the program at the end of its cycle"
to_playback enter
ends_after enter Return

step "one Esc in playback ends it within a page"
to_playback esc
ends_after esc Escape

step "Enter held at 10 and at 25 repeats a second: playback, then the end within one cycle"
for rate in 10 25; do
  start "held$rate"
  eventually 30 pictures_change "held$rate-drawing" || fail "held$rate: no drawing to be seen"
  ends_after "held$rate" Return "0.$(printf %03d $((1000 / rate)))"
  # One press starts playback, the next ends it. A busy machine sees the end
  # a few presses later, as the program needs time to go; a held Enter that
  # did not act on its first press would go on far longer.
  ((presses <= 12)) || fail "held$rate: $presses presses before the end"
done

step "three quick left arrows count three times; one more halves the speed"
to_playback arrows
keys Left Left Left
slows_to arrows 20 picture arrows
keys Left
slows_to arrows 10 picture arrows
ends_after arrows Escape

step "while drawing, keys other than Enter change nothing"
start drawing
eventually 30 pictures_change drawing || fail "drawing: no drawing to be seen"
keys Escape Left Left Right x
# The program reads the keys as it draws on, one a batch: once the drawing
# has gone on, they have been read, and changed nothing.
eventually 30 pictures_change drawing-after ||
  fail "drawing: the drawing stopped after the keys$(alive "$program" || echo ': the run ended')"
alive "$program" || fail "drawing: a key other than Enter ended the run"
keys Return
eventually 30 pictures_change drawing-playing || fail "drawing: Enter did not start playback"
ends_after drawing Escape

echo "PASS"
