#!/usr/bin/env bash
# End-to-end test of ornament's window on Wayland: a headless sway (software
# rendering, no input devices), with grim for screenshots and wtype for keys.
# sway refuses to run as root, so it and its clients run as nobody.
#
#   sway_e2e.sh ORNAMENT ORNAMENT-RECORD PICTURE-CHECK WAYLAND-POINTER
set -euo pipefail
(($# == 4)) || { echo "usage: $0 ORNAMENT ORNAMENT-RECORD PICTURE-CHECK WAYLAND-POINTER" >&2; exit 2; }
ornament=$1 recorder=$2 picture_check=$3

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"

# Everything nobody runs and writes: the program, sway's runtime folder, the
# screenshots.
chmod 755 "$work"
mkdir "$work/bin" "$work/run" "$work/shots"
cp "$ornament" "$work/bin/ornament"
cp "$4" "$work/bin/wayland-pointer"
chown nobody:nogroup "$work/run" "$work/shots"
chmod 700 "$work/run"
cat >"$work/sway.config" <<'CONFIG'
output HEADLESS-1 resolution 1280x1024 scale 1
default_border none
seat * hide_cursor 1
CONFIG
chmod 644 "$work/sway.config"

# The sanitizers' settings pass, for a sanitized build's program.
nobody=(setpriv --reuid nobody --regid nogroup --clear-groups env -i PATH=/usr/bin:/bin
        HOME="$work" XDG_RUNTIME_DIR="$work/run" ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS}
        ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} ${LSAN_OPTIONS:+LSAN_OPTIONS=$LSAN_OPTIONS})
compositor= keyboard= pointer=
trap 'for p in $pointer $keyboard $compositor; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; cleanup' EXIT

step "starting a headless sway as nobody"
WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  "${nobody[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
compositor=$!
socket_up() { ls "$work/run"/wayland-* "$work/run"/sway-ipc.*.sock >/dev/null 2>&1; }
eventually 30 socket_up >/dev/null || fail "sway did not start: $(cat "$work/sway.log")"
wayland=$(basename "$(ls "$work/run"/wayland-? | head -n1)")
client=("${nobody[@]}" WAYLAND_DISPLAY="$wayland" SWAYSOCK="$(ls "$work/run"/sway-ipc.*.sock)")
swaymsg() { "${client[@]}" swaymsg "$@"; }
eventually 30 swaymsg -t get_outputs >/dev/null || fail "sway does not answer"
# A keyboard plugged in for each program's whole run, as on a real seat:
# each wtype adds a keyboard of its own for its keys alone, and a client that
# saw none at its start would take that one's first keys for its set-up. It
# is plugged in anew, with a key of its own, before each program: SDL 2.26
# crashes on Wayland (in xkb_state_update_mask) when it starts after the
# keyboard last used has gone away.
plug_keyboard() {
  if [[ -n $keyboard ]]; then kill "$keyboard"; wait "$keyboard" 2>/dev/null || true; fi
  "${client[@]}" wtype -k Shift_L -s 3600000 &
  keyboard=$!
  has_keyboard() { swaymsg -t get_seats | grep '"capabilities": [1-9]' >/dev/null; }
  eventually 10 has_keyboard >/dev/null || fail "the seat has no keyboard"
}

# A mouse plugged in (see wayland-pointer), and its motions.
plug_pointer() {
  local answer
  coproc POINTER { "${client[@]}" "$work/bin/wayland-pointer"; }
  pointer=$POINTER_PID
  read -r -t 15 -u "${POINTER[0]}" answer && [[ $answer == ok ]] || fail "no pointer plugged in"
}
move_pointer() {
  local answer
  echo "move $1 $2" >&"${POINTER[1]}"
  read -r -t 15 -u "${POINTER[0]}" answer && [[ $answer == ok ]] || fail "the pointer did not move"
}

step "recording the pages of a whole run"
record_pages

# The window helpers' screenshots and keys, on Wayland.
shot() {
  "${client[@]}" grim -t ppm "$work/shots/$1.ppm"
  mv "$work/shots/$1.ppm" "$work/$1.ppm"
}
keys() {
  local key args=()
  for key in "$@"; do args+=(-k "$key"); done
  "${client[@]}" wtype "${args[@]}"
}
idle_inhibited() { swaymsg -t get_tree | grep '"inhibit_idle": true' >/dev/null; }
app_id_shown() { swaymsg -t get_tree | grep '"app_id": "ornament"' >/dev/null; }
start_wayland() {
  local name=$1
  shift
  plug_keyboard
  "${client[@]}" "$work/bin/ornament" "$@" >"$work/out.$name" 2>"$work/err.$name" &
  program=$!
  eventually 30 app_id_shown >/dev/null || fail "$name: no window with the app id ornament"
}

step "the window fills the output with the exact picture"
start_wayland main
eventually 60 shows_picture drawing 0 32 1280 960 || fail "the picture while drawing"

eventually 10 idle_inhibited || fail "the window does not keep sway from going idle"

step "Enter starts playback, the left arrows slow it down, the right arrows speed it up"
keys Return
eventually 30 pictures_change playback || fail "shots in playback show the same picture"
eventually 30 shows_picture playback-look 0 32 1280 960 || fail "the picture in playback"
# Arrows act only in playback: six left arrows, a pause of 23 x 64 steps.
keys Left Left Left Left Left Left
eventually 60 pictures_stand slow || fail "playback did not slow down after Enter and the left arrows"
keys Right Right Right Right Right Right
eventually 30 pictures_change fast || fail "playback did not speed up after the right arrows"

step "Esc ends it with status 0"
keys Escape
expect_end main 10

step "closing the window ends it with status 0"
start_wayland close
eventually 60 shows_picture close 0 32 1280 960 || fail "close: no picture"
swaymsg '[app_id=ornament] kill' >/dev/null
expect_end close 10

step "at an output scale of 2 the picture still fills the output, exact"
swaymsg output HEADLESS-1 scale 2 >/dev/null
start_wayland scaled
eventually 60 shows_picture scaled 0 32 1280 960 || fail "the picture at scale 2"
kill -TERM "$program"
expect_end scaled 10 143

swaymsg output HEADLESS-1 scale 1 >/dev/null

step "--screensaver: full screen with the picture, and a key ends it with status 0"
start_wayland saver --screensaver
eventually 60 shows_picture saver 0 32 1280 960 || fail "--screensaver: no picture on the output"
alive "$program" || fail "--screensaver ended before any input"
# The window keeps sway from going idle (idle_inhibited); the screensaver
# must not, or swayidle's later steps (the monitor off, the lock) would
# never come.
! idle_inhibited || fail "--screensaver keeps sway from going idle"
keys a
expect_end saver 10
[[ ! -s "$work/err.saver" ]] || fail "--screensaver: the end was not quiet: $(cat "$work/err.saver")"

step "--screensaver: a motion of the pointer by 3 pixels ends it with status 0"
plug_pointer
start_wayland moved --screensaver
eventually 60 shows_picture moved 0 32 1280 960 || fail "--screensaver: no picture on the output"
alive "$program" || fail "--screensaver ended before the pointer moved"
move_pointer 3 0
expect_end moved 10
[[ ! -s "$work/err.moved" ]] || fail "--screensaver: the end was not quiet: $(cat "$work/err.moved")"

step "--root on sway's Xwayland: refused in one line, status 1"
# sway's own children get its Xwayland in DISPLAY.
cat >"$work/bin/display-of-sway" <<SCRIPT
#!/bin/sh
echo "\$DISPLAY" >"$work/shots/display.new" && mv "$work/shots/display.new" "$work/shots/display"
SCRIPT
chmod 755 "$work/bin/display-of-sway"
swaymsg exec "$work/bin/display-of-sway" >/dev/null
display_known() { [[ -s "$work/shots/display" ]]; }
eventually 30 display_known || fail "sway gave its children no DISPLAY"
status=0
timeout 60 "${client[@]}" DISPLAY="$(cat "$work/shots/display")" "$work/bin/ornament" --root \
  >"$work/out.xwayland" 2>"$work/err.xwayland" || status=$?
((status == 1)) || fail "--root on Xwayland: status $status"
[[ $(wc -l <"$work/err.xwayland") == 1 ]] && grep -q "Xwayland.*--screensaver" "$work/err.xwayland" ||
  fail "--root on Xwayland said: $(cat "$work/err.xwayland")"

echo "PASS"
