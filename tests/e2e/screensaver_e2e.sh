#!/usr/bin/env bash
# End-to-end test of ornament as a screensaver on a real X server: it draws
# into a window that another client made (as XScreenSaver's is), follows its
# size, takes no keys, ends at once and quietly on SIGTERM and when the window
# is destroyed under it; --root takes XSCREENSAVER_WINDOW, or else the root
# window, and --window-id wins over both (XScreenSaver's preview).
#
#   screensaver_e2e.sh ORNAMENT ORNAMENT-RECORD HOST-WINDOW PICTURE-CHECK
set -euo pipefail
(($# == 4)) || { echo "usage: $0 ORNAMENT ORNAMENT-RECORD HOST-WINDOW PICTURE-CHECK" >&2; exit 2; }
ornament=$1 recorder=$2 host_window=$3 picture_check=$4

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"

# The host: another client's window, $window, at (0, 0); it takes commands
# (see host-window) and answers each once the server has done it.
host=
trap 'if [[ -n "$host" ]]; then kill "$host" 2>/dev/null || true; wait "$host" 2>/dev/null || true; fi; cleanup' EXIT
start_host() {
  coproc HOST { "$host_window" "$1" "$2"; }
  host=$HOST_PID
  read -r -t 15 -u "${HOST[0]}" window || fail "the host window did not appear"
}
tell_host() {
  local answer
  echo "$*" >&"${HOST[1]}"
  read -r -t 15 -u "${HOST[0]}" answer && [[ $answer == ok ]] || fail "the host window did not $*"
}
stop_host() {
  exec {HOST[1]}>&-
  wait "$host" 2>/dev/null || true
  host=
}

# start_saver NAME [ARGUMENT...]: $program drawing into the host's window.
start_saver() {
  local name=$1
  shift
  "$ornament" "$@" >"$work/out.$name" 2>"$work/err.$name" &
  program=$!
}
quiet() { [[ ! -s "$work/err.$1" ]] || fail "$1: said on standard error: $(cat "$work/err.$1")"; }
viewable() { xwininfo -id "$window" | grep "Map State: IsViewable" >/dev/null; }

# How many lit pixels a shot $1 shows: grows while the ornament is drawn.
lit() { convert "$work/$1.ppm" -fill white +opaque black -format '%[fx:int(mean*w*h)]' info:; }
grown_past() {
  shot grows
  (($(lit grows) > $1))
}
drawing_goes_on() {
  shot grew
  eventually 30 grown_past "$(lit grew)" >/dev/null
}

step "starting Xvfb"
start_xvfb
step "recording the pages of a whole run"
record_pages

step "--window-id: the picture in another client's window"
start_host 960 720
start_saver into --window-id "$window"
eventually 60 shows_picture into 0 0 960 720 || fail "the picture in the host's window"

step "the host's window resized: the picture follows"
tell_host resize 1200 600
eventually 30 shows_picture wide 200 0 800 600 || fail "the picture in the wide window"
tell_host resize 600 900
eventually 30 shows_picture tall 0 225 600 450 || fail "the picture in the tall window"

step "keys are the saver's, not the program's: Enter and Esc change nothing"
xdotool windowfocus --sync "$window"
# Enter while drawing would start playback, and Esc then end it.
keys Return Escape Return Escape Return
drawing_goes_on || fail "the drawing did not go on after Enter and Esc"
alive "$program" || fail "keys ended the screensaver"

step "SIGTERM ends it quietly, and the host's window stays"
kill -TERM "$program"
expect_end into 5 143
quiet into
viewable || fail "the host's window is no longer shown after the screensaver ended"

step "the window destroyed under it: a quiet end with status 0"
tell_host clear  # of the last run's picture
start_saver destroyed --window-id "$window"
eventually 60 shows_picture destroyed 0 225 600 450 || fail "no picture before the window goes"
tell_host destroy
expect_end destroyed 5 0
quiet destroyed
stop_host

step "--root with XSCREENSAVER_WINDOW: XScreenSaver's window"
start_host 640 480
XSCREENSAVER_WINDOW=$(printf '0x%x' "$window") start_saver saver-window --root
eventually 60 shows_picture saver-window 0 0 640 480 || fail "the picture in XSCREENSAVER_WINDOW"
kill -TERM "$program"
expect_end saver-window 5 143
quiet saver-window
stop_host

step "XScreenSaver's preview: --window-id wins over --root and XSCREENSAVER_WINDOW"
# The settings program runs the hack's command line with " --window-id ID"
# added, for its preview pane of about 200 x 150, while the daemon's own
# window may still be in the environment: here the root window, which must
# stay black beside the preview.
start_host 200 150
root_window=$(xwininfo -root | awk '/Window id:/ {print $4}')
XSCREENSAVER_WINDOW=$root_window start_saver preview --root --window-id "$(printf '0x%x' "$window")"
preview_recognisable() {
  shot preview
  "$picture_check" --reduced "$work/preview.ppm" 0 0 200 150 "${pages[@]}"
}
eventually 60 preview_recognisable || fail "no recognisable picture in the 200 x 150 preview"
import -window root -crop 1080x1024+200+0 -depth 8 "$work/beside.ppm"
(($(lit beside) == 0)) || fail "the preview also drew into XSCREENSAVER_WINDOW"
kill -TERM "$program"
expect_end preview 5 143
quiet preview
stop_host

step "--root alone: the whole screen"
window=root
unset XSCREENSAVER_WINDOW
start_saver root --root
eventually 60 shows_picture root 0 32 1280 960 || fail "the picture on the root window"
kill -TERM "$program"
expect_end root 5 143
quiet root

step "a window that is not there: one line, status 1"
status=0
"$ornament" --window-id 0x7ffffff >"$work/out.none" 2>"$work/err.none" || status=$?
((status == 1)) || fail "--window-id of no window: status $status"
[[ $(wc -l <"$work/err.none") == 1 ]] && grep -q "no window 0x7ffffff" "$work/err.none" ||
  fail "--window-id of no window said: $(cat "$work/err.none")"
status=0
XSCREENSAVER_WINDOW=zz "$ornament" --root >"$work/out.bad-env" 2>"$work/err.bad-env" || status=$?
((status == 1)) || fail "--root with XSCREENSAVER_WINDOW=zz: status $status"
grep -qx "ornament: XSCREENSAVER_WINDOW='zz' is not an X window id" "$work/err.bad-env" ||
  fail "--root with XSCREENSAVER_WINDOW=zz said: $(cat "$work/err.bad-env")"

step "--cycle: after its playback a new run starts from the blank screen"
# The drawing lasts about 40 s, then one second of playback; the picture
# then goes back to (nearly) black and grows again.
start_host 320 240
start_saver cycle --window-id "$window" --cycle 1
most_lit=0
started_anew() {
  local now
  shot cycle
  now=$(lit cycle)
  ((now > most_lit)) && most_lit=$now
  echo "$now lit pixels, at most $most_lit before"
  ((most_lit > 3000 && now * 10 < most_lit))
}
eventually 120 started_anew || fail "no new run after the first one's playback"
eventually 30 shows_picture cycle-again 0 0 320 240 || fail "the second run's picture"
kill -TERM "$program"
expect_end cycle 5 143
quiet cycle
stop_host

echo "PASS"
