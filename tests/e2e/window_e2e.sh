#!/usr/bin/env bash
# End-to-end test of ornament's window on a real X server: starts its own
# Xvfb, runs the real program, types real keys with xdotool and looks at
# screenshots.
#
#   window_e2e.sh ORNAMENT ORNAMENT-RECORD SEND-CLOSE PICTURE-CHECK
set -euo pipefail
(($# == 4)) || { echo "usage: $0 ORNAMENT ORNAMENT-RECORD SEND-CLOSE PICTURE-CHECK" >&2; exit 2; }
ornament=$1 recorder=$2 send_close=$3 picture_check=$4

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"

step "starting Xvfb"
start_xvfb
step "recording the pages of a whole run"
record_pages

# Whether a shot named $1 of the 960 x 720 window shows enough of the ornament
# drawn that smaller windows still show plenty of it.
shows_much_drawn() {
  local counts
  counts=$(shows_picture "$1" 0 0 960 720) || { echo "$counts"; return 1; }
  echo "$counts"
  awk '{for (i = 1; i < NF; i++) if ($(i+1) == "light") n[$(i+2)] = $i}
       END {exit !(n["blue,"] >= 2000 && n["red,"] >= 2000)}' <<<"$counts"
}

# --- the picture, the keys, the end by Esc ------------------------------------
step "window: size, picture and colours while drawing"
start main
[[ "$(geometry)" == 960x720 ]] || fail "initial window $(geometry), not 960x720 (3 x 320x240 in 80 % of 1280x1024)"
[[ "$(window_title)" == "$title" ]] || fail "the window is titled '$(window_title)'"
eventually 60 shows_much_drawn drawing || fail "the picture while drawing"

# While drawing, a 60 Hz screen shows a new page at every refresh: shots
# 100 ms apart stand still only when the machine is frozen.
frozen() {
  rm -f "$work/$1".*.ppm
  shots "$1" 5
  echo "$(differing_pairs "$1" 5) of 4 shots 100 ms apart differ"
  (($(differing_pairs "$1" 5) == 0))
}
step "Pause freezes the drawing until the next key"
keys Pause
eventually 10 titled "$paused_title" || fail "Pause: the title says '$(window_title)'"
frozen paused || fail "the picture changes while paused"
keys x
eventually 10 titled "$title" || fail "after a key the title still says '$(window_title)'"
eventually 30 pictures_change resumed || fail "the drawing does not go on after the pause"

step "Enter starts playback: the pages cycle"
keys Return
# At 30 pages a second consecutive shots nearly always differ; all four show
# the same picture only if each interval were a whole playback cycle.
eventually 30 pictures_change playback || fail "shots in playback show the same picture"
"$picture_check" "$work/playback.0.ppm" 0 0 960 720 "${pages[@]}" || fail "the picture in playback"

step "a wide window: bars left and right"
resize 1200 600
eventually 30 shows_picture wide 200 0 800 600 || fail "the picture in a wide window"

step "a tall window: bars above and below"
resize 600 900
eventually 30 shows_picture tall 0 225 600 450 || fail "the picture in a tall window"

step "left arrows slow playback down"
resize 960 720
# Six keys, each read by a speed poll of its own: a pause of 23 x 64 steps,
# 2.1 s.
keys Left Left Left Left Left Left
eventually 60 pictures_stand slow || fail "playback did not slow down after the left arrows"

step "Pause in playback: the key that ends the pause does not reach the program"
keys Pause
eventually 10 titled "$paused_title" || fail "Pause in playback: the title says '$(window_title)'"
keys Escape
eventually 10 titled "$title" || fail "after Esc the title still says '$(window_title)'"
# Had the Esc reached the program, it would have ended at the next poll.
eventually 30 pictures_change after-pause || fail "playback does not go on after the pause"
alive "$program" || fail "the Esc that ended the pause ended the program"

step "Esc ends the program"
# Typed while a page is shown, one Esc is read by the next speed poll, which
# ends the program.
keys Escape
expect_end main 5

# --- the command line ---------------------------------------------------------
step "--scale 2 and --fullscreen"
start scale --scale 2
[[ "$(geometry)" == 640x480 ]] || fail "--scale 2: window $(geometry), not 640x480"
kill -TERM "$program"
expect_end scale 5 143
step "--terminal: no window even on a desktop"
# Not started from a terminal, it can only say so; a window would appear.
status=0
timeout 30 "$ornament" --terminal <"$work/display" >"$work/out.terminal" 2>"$work/err.terminal" || status=$?
((status == 1)) || fail "--terminal off a terminal: status $status, not 1"
grep -qx "ornament: standard input and output are not a terminal" "$work/err.terminal" ||
  fail "--terminal off a terminal says: $(cat "$work/err.terminal")"
rm "$work/err.terminal"

# Full screen is the window manager's to give: a small one, for this step only.
evilwm -fn fixed 2>"$work/wm.log" &
wm=$!
start fullscreen --fullscreen
eventually 10 has_geometry 1280x1024 || fail "--fullscreen: window $(geometry), not the whole 1280x1024 screen"
keys F11
eventually 10 has_geometry 960x720 || fail "F11 after --fullscreen: window $(geometry), not 960x720"
kill -TERM "$program"
expect_end fullscreen 5 143
kill "$wm"
wait "$wm" 2>/dev/null || true
wm=

step "a Pause and a close request while frozen end it at once"
start close-frozen
eventually 30 shows_picture close-frozen 0 0 960 720 || fail "close-frozen: no picture"
keys Pause
eventually 10 titled "$paused_title" || fail "close-frozen: not paused"
"$send_close" "$window"
expect_end close-frozen 3
start sigint-frozen
eventually 30 shows_picture sigint-frozen 0 0 960 720 || fail "sigint-frozen: no picture"
keys Pause
eventually 10 titled "$paused_title" || fail "sigint-frozen: not paused"
kill -INT "$program"
expect_end sigint-frozen 3 130

# --- a close request and the signals end it at once, in any phase ------------
step "a close request while drawing"
start close-drawing
eventually 30 shows_picture close-drawing 0 0 960 720 || fail "close-drawing: no picture"
"$send_close" "$window"
expect_end close-drawing 3

# Playback with a pause of 23 x 64 steps (2.1 s), well into such a pause.
slow_playback() {
  # Enough of the ornament on every page to see.
  eventually 30 shows_picture "$1" 0 0 960 720 || fail "$1: no picture"
  keys Return
  eventually 30 pictures_change "$1-playing" || fail "$1: playback did not start"
  keys Left Left Left Left Left Left
  eventually 60 pictures_stand "$1-slow" || fail "$1: playback did not slow down"
}

step "a long pause: the window still redraws when resized, and closes at once"
start close-pause
slow_playback close-pause
resize 1200 600
eventually 30 shows_picture pause-wide 200 0 800 600 || fail "the picture in a long pause"
"$send_close" "$window"
expect_end close-pause 1

# The signals end it as a shell expects: 128 + the signal's number.
step "SIGTERM in a long pause"
start sigterm-pause
slow_playback sigterm-pause
kill -TERM "$program"
expect_end sigterm-pause 1 143

step "SIGINT and SIGHUP while drawing"
start sigint-drawing
kill -INT "$program"
expect_end sigint-drawing 2 130
start sighup-drawing
kill -HUP "$program"
expect_end sighup-drawing 2 129

echo "PASS"
