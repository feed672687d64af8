#!/usr/bin/env bash
# End-to-end test of ornament --screensaver on a real X server, as an idle
# daemon (xss-lock, xautolock) starts it: full screen with the picture, no
# pointer shown, and the first key, click or small motion of the pointer ends it
# quietly with status 0. Keys are not the program's: Enter and Esc end it
# as any key does, with status 0.
#
#   idle_saver_e2e.sh ORNAMENT ORNAMENT-RECORD PICTURE-CHECK CURSOR-CHECK
set -euo pipefail
(($# == 4)) || { echo "usage: $0 ORNAMENT ORNAMENT-RECORD PICTURE-CHECK CURSOR-CHECK" >&2; exit 2; }
ornament=$1 recorder=$2 picture_check=$3 cursor_check=$4

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"

quiet() { [[ ! -s "$work/err.$1" ]] || fail "$1: said on standard error: $(cat "$work/err.$1")"; }

# start_saver NAME: the saver, once its picture covers the screen.
start_saver() {
  "$ornament" --screensaver >"$work/out.$1" 2>"$work/err.$1" &
  program=$!
  window=root
  eventually 60 shows_picture "$1" 0 32 1280 960 || fail "$1: no picture on the whole screen"
  alive "$program" || fail "$1: ended before any input"
}

step "starting Xvfb"
start_xvfb
step "recording the pages of a whole run"
record_pages
xdotool mousemove 600 500
"$cursor_check" >"$work/cursor" && fail "no pointer shown before the saver: $(cat "$work/cursor")"

step "full screen, no pointer shown, and a motion of 3 pixels ends it"
start_saver motion
"$cursor_check" || fail "the pointer is shown over the saver"
[[ $(xdotool search --name '^ornament ' getwindowgeometry | awk '/Geometry/ {print $2}') == 1280x1024 ]] ||
  fail "the saver's window does not cover the screen"
xdotool mousemove_relative 3 0
expect_end motion 10
quiet motion

# Each input ends it; the program's own keys are not acted on, so Enter
# (which would start playback) and Esc end it alike.
for input in "key Return" "key Escape" "key a" "click 1"; do
  name=${input// /-}
  step "xdotool $input ends it"
  start_saver "$name"
  xdotool $input
  expect_end "$name" 10
  quiet "$name"
done

echo "PASS"
