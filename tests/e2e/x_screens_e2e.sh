#!/usr/bin/env bash
# End-to-end test of ornament's window on X servers other than the usual
# one: with two screens, on the screen that DISPLAY names (":N.1"); and on a
# screen of depth 30, in its own window (which Esc ends) and as a
# screensaver on the root window.
#
#   x_screens_e2e.sh ORNAMENT ORNAMENT-RECORD PICTURE-CHECK
set -euo pipefail
(($# == 3)) || { echo "usage: $0 ORNAMENT ORNAMENT-RECORD PICTURE-CHECK" >&2; exit 2; }
ornament=$1 recorder=$2 picture_check=$3

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"

stop_xvfb() {
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

step "recording the pages of a whole run"
record_pages

step "two screens, DISPLAY=:N.1: the window on screen 1 (1024 x 768: 640 x 480)"
start_xvfb -screen 0 1280x1024x24 -screen 1 1024x768x24
export DISPLAY=$DISPLAY.1
start second
eventually 60 shows_picture second 0 0 640 480 || fail "the picture on screen 1"
on_screen() { DISPLAY=${DISPLAY%.*}.$1 xwininfo -root -children | grep -c '"ornament '; }
(($(on_screen 0) == 0)) || fail "a window of ornament's on screen 0"
keys Return
eventually 30 pictures_change second-playback || fail "no playback on screen 1"
keys Escape
expect_end second 10
stop_xvfb

step "depth 30: the window, with the picture; Esc ends it with status 0"
start_xvfb -screen 0 1280x1024x30
start deep
eventually 60 shows_picture deep 0 0 960 720 || fail "the picture in a window of depth 30"
keys Return
eventually 30 pictures_change deep-playback || fail "no playback at depth 30"
keys Escape
expect_end deep 10

step "depth 30: --root draws on the whole screen"
"$ornament" --root >"$work/out.deep-root" 2>"$work/err.deep-root" &
program=$!
window=root
eventually 60 shows_picture deep-root 0 32 1280 960 || fail "the picture on a root window of depth 30"
kill -TERM "$program"
expect_end deep-root 10 143
[[ ! -s "$work/err.deep-root" ]] || fail "--root at depth 30 said: $(cat "$work/err.deep-root")"

echo "PASS"
