#!/usr/bin/env bash
# End-to-end test of ornament's window on a real X server: starts its own
# Xvfb, runs the real program, types real keys with xdotool and looks at
# screenshots.
#
#   window_e2e.sh ORNAMENT ORNAMENT-RECORD SEND-CLOSE PICTURE-CHECK
set -euo pipefail
(($# == 4)) || { echo "usage: $0 ORNAMENT ORNAMENT-RECORD SEND-CLOSE PICTURE-CHECK" >&2; exit 2; }
ornament=$1 recorder=$2 send_close=$3 picture_check=$4

work=$(mktemp -d)
xvfb=
program=
wm=
cleanup() {
  # The program first, then its X server once it has let go of it.
  if [[ -n "$program" ]]; then kill -KILL "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; fi
  if [[ -n "$wm" ]]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

step() { echo "-- $*"; }
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/err.*; do [[ -s "$f" ]] && { echo "$f:"; cat "$f"; } >&2; done
  exit 1
}

# A process that has ended but was not yet waited for still answers kill -0.
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ "$state" != Z* ]]
}

# Waits up to $2 seconds for process $1 to end; its exit status goes to
# $exit_status. (Not in a subshell: only this shell can wait for its child.)
wait_exit() {
  local pid=$1 limit=$2 i
  exit_status=0
  for ((i = 0; i < limit * 20; i++)); do
    if ! alive "$pid"; then
      wait "$pid" || exit_status=$?
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# --- an X server of our own, on a free display number ------------------------
step "starting Xvfb"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 300); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_RENDER_DRIVER

# --- the finished ornament's pages, to know where its dots lie ---------------
step "recording the pages of a whole run"
"$recorder" --pages "$work/pages"
pages=()
for p in 1 2 3 4 5 6; do
  convert "$work/pages/page$p.png" -depth 8 "$work/pages/page$p.ppm"
  pages+=("$work/pages/page$p.ppm")
done

# The window's title: the program's name and its keys in brief.
title="ornament — Enter: play · ←/→: speed · Esc: quit"
paused_title="ornament — paused: any key goes on"
window_title() { xdotool getwindowname "$window"; }
titled() { [[ "$(window_title)" == "$1" ]]; }

# start NAME [ARGUMENT...]
start() {
  local name=$1
  shift
  "$ornament" "$@" >"$work/out.$name" 2>"$work/err.$name" &
  program=$!
  set -- "$name"
  window=$(timeout 15 xdotool search --sync --onlyvisible --name '^ornament ' | head -n1) ||
    fail "$1: no window appeared"
  timeout 5 xdotool windowfocus --sync "$window" || fail "$1: cannot focus the window"
  # In the corner, so that even a large window lies wholly on the screen.
  xdotool windowmove --sync "$window" 0 0
}

# Expects the program "$1" to end with status $3 (default 0) within $2 seconds.
expect_end() {
  local want=${3:-0}
  wait_exit "$program" "$2" || fail "$1: still running after $2 s"
  program=
  ((exit_status == want)) || fail "$1: exit status $exit_status, not $want"
  [[ ! -s "$work/out.$1" ]] || fail "$1: wrote to standard output: $(cat "$work/out.$1")"
}

shot() { import -window "$window" -depth 8 "$work/$1.ppm"; }

geometry() { xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}'; }
has_geometry() { [[ "$(geometry)" == "$1" ]]; }

# Runs "$2..." every 0.1 s until it succeeds; fails with the last output after
# $1 seconds. The deadlines are generous: on a busy machine a screenshot alone
# can take a good part of a second.
eventually() {
  local limit=$1 deadline
  shift
  deadline=$((SECONDS + limit))
  until "$@" >"$work/last-try" 2>&1; do
    ((SECONDS < deadline)) || { cat "$work/last-try" >&2; return 1; }
    sleep 0.1
  done
  cat "$work/last-try"
}

# Whether a shot named $1 shows the ornament at X Y WIDTH HEIGHT ($2..$5).
shows_picture() {
  shot "$1"
  "$picture_check" "$work/$1.ppm" "$2" "$3" "$4" "$5" "${pages[@]}"
}

# Whether a shot named $1 of the 960 x 720 window shows enough of the ornament
# drawn that smaller windows still show plenty of it.
shows_much_drawn() {
  local counts
  counts=$(shows_picture "$1" 0 0 960 720) || { echo "$counts"; return 1; }
  echo "$counts"
  awk '{for (i = 1; i < NF; i++) if ($(i+1) == "light") n[$(i+2)] = $i}
       END {exit !(n["blue,"] >= 2000 && n["red,"] >= 2000)}' <<<"$counts"
}

# Resizes the window and waits until it has that size.
resize() {
  xdotool windowsize "$window" "$1" "$2"
  for _ in $(seq 300); do [[ "$(geometry)" == "$1x$2" ]] && break; sleep 0.1; done
  [[ "$(geometry)" == "$1x$2" ]] || fail "the window did not take the size $1x$2"
}

# Takes $2 shots about 100 ms apart, named $1.0 ...
shots() {
  local i
  for ((i = 0; i < $2; i++)); do
    shot "$1.$i"
    sleep 0.1
  done
}

# How many of the shots $1.* differ from the one before.
differing_pairs() {
  local i differ=0
  for ((i = 1; i < $2; i++)); do
    cmp -s "$work/$1.$((i - 1)).ppm" "$work/$1.$i.ppm" || differ=$((differ + 1))
  done
  echo "$differ"
}

# How many different pictures the shots $1.* show.
distinct() { md5sum "$work/$1".*.ppm | awk '{print $1}' | sort -u | wc -l; }

# Whether four shots in a row show at least two pictures: playback runs.
pictures_change() {
  rm -f "$work/$1".*.ppm
  shots "$1" 4
  (($(distinct "$1") >= 2))
}

# Whether five shots 100 ms apart show at most one change: the pauses are long.
pictures_stand() {
  local differ
  rm -f "$work/$1".*.ppm
  shots "$1" 5
  differ=$(differing_pairs "$1" 5)
  echo "$differ of 4 shots 100 ms apart differ from the one before"
  ((differ <= 1))
}

# Several keys at once: in each cycle of playback the key read for the speed
# and the key read for Enter alternate, so a burst of keys reaches both.
keys() { xdotool key --delay 0 "$@"; }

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
# Twelve keys, six of them read for the speed: a pause of 23 x 64 steps,
# 2.1 s (if they arrive in two bursts, one fewer may count: still 1.07 s).
keys Left Left Left Left Left Left Left Left Left Left Left Left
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
# Typed while a page is shown, one Esc is read by the next poll for the speed,
# which ends the program.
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
  keys Left Left Left Left Left Left Left Left Left Left Left Left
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
