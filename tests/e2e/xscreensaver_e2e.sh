#!/usr/bin/env bash
# End-to-end test of ornament under XScreenSaver itself: XScreenSaver runs it
# as its hack (`ornament --root`) in its own window when told to blank the
# screen, and a key ends it; its settings program shows the hack in its
# preview pane. XScreenSaver refuses to run hacks as root, so it runs as
# nobody, with a home of its own.
#
#   xscreensaver_e2e.sh ORNAMENT ORNAMENT-RECORD PICTURE-CHECK
set -euo pipefail
(($# == 3)) || { echo "usage: $0 ORNAMENT ORNAMENT-RECORD PICTURE-CHECK" >&2; exit 2; }
ornament=$1 recorder=$2 picture_check=$3

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"

saver=
as_nobody() {
  setpriv --reuid nobody --regid nogroup --clear-groups \
    env -i HOME="$work/home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin \
    ${ASAN_OPTIONS:+ASAN_OPTIONS=$ASAN_OPTIONS} ${UBSAN_OPTIONS:+UBSAN_OPTIONS=$UBSAN_OPTIONS} \
    ${LSAN_OPTIONS:+LSAN_OPTIONS=$LSAN_OPTIONS} "$@"
}
stop_saver() {
  if [[ -n "$saver" ]]; then
    as_nobody timeout 10 xscreensaver-command -exit >/dev/null || echo "xscreensaver-command -exit: status $?"
    wait_exit "$saver" 10 || { echo "XScreenSaver did not exit: killed"; kill -KILL "$saver" 2>/dev/null; wait "$saver" 2>/dev/null || true; }
  fi
  saver=
}
trap 'stop_saver || true; cleanup' EXIT

step "starting Xvfb"
start_xvfb
step "recording the pages of a whole run"
record_pages

# The program where nobody can run it, and XScreenSaver's settings: this one
# hack, no lock, no fading, no blanking of its own accord.
chmod 755 "$work"
mkdir "$work/bin" "$work/home"
cp "$ornament" "$work/bin/ornament"
hack="$work/bin/ornament --root"
cat >"$work/home/.xscreensaver" <<SETTINGS
mode: one
selected: 0
lock: False
fade: False
unfade: False
splash: False
timeout: 1:00:00
programs: "Ornament" $hack \\n
SETTINGS
chown -R nobody:nogroup "$work/home"

step "XScreenSaver as nobody"
as_nobody xscreensaver -no-splash >"$work/xscreensaver.log" 2>&1 &
saver=$!
eventually 30 as_nobody xscreensaver-command -time >/dev/null || fail "XScreenSaver did not start"

hack_pid() { pgrep -u nobody -f -x "$hack"; }
step "xscreensaver-command -activate: ornament in XScreenSaver's window"
as_nobody xscreensaver-command -activate >/dev/null
eventually 30 hack_pid >/dev/null || fail "XScreenSaver did not start ornament: $(cat "$work/xscreensaver.log")"
pid=$(hack_pid)
# It drew into XScreenSaver's window, which covers the screen.
saver_window=$(xwininfo -root -children | awk '$2 == "\"XScreenSaver\":" {print $1; exit}')
[[ -n $saver_window ]] || fail "no window of XScreenSaver's: $(xwininfo -root -children)"
tr '\0' '\n' </proc/"$pid"/environ | grep -qx "XSCREENSAVER_WINDOW=$saver_window" ||
  fail "the hack was not given XScreenSaver's window $saver_window"
window=root
eventually 60 shows_picture blanked 0 32 1280 960 || fail "the picture while the screen is blanked"

step "a key ends the screensaver, and ornament with it"
# XScreenSaver lets input pass for a moment after it blanks: the key is
# pressed again until it is heeded, as a person would.
ended_by_a_key() {
  alive "$pid" || return 0
  xdotool key shift
  ! alive "$pid"
}
eventually 30 ended_by_a_key || fail "ornament still runs after the keys"
unblanked() { as_nobody xscreensaver-command -time | grep "non-blanked"; }
eventually 10 unblanked || fail "XScreenSaver still blanks the screen"
# What ornament said, XScreenSaver shows in its log: nothing.
! grep -i "ornament" "$work/xscreensaver.log" || fail "the hack's end was not quiet"

step "xscreensaver-settings: its preview pane shows the picture"
# The settings program opens on the selected hack and previews it at once,
# with its own command line: "HACK --window-id ID" beside the hack's --root.
as_nobody xscreensaver-settings >"$work/settings.log" 2>&1 &
settings=$!
preview_pid() { pgrep -u nobody -f -x "$hack --window-id 0x[0-9A-Fa-f]+"; }
eventually 60 preview_pid >/dev/null ||
  fail "xscreensaver-settings did not start the preview: $(cat "$work/settings.log")"
pid=$(preview_pid)
window=$(tr '\0' '\n' </proc/"$pid"/cmdline | tail -n1)
size=$(xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w, h}')
read -r x y width height <<<"$(picture_place $size)"
reduced=()
((width < 320)) && reduced=(--reduced)
preview_shown() {
  shot preview
  "$picture_check" "${reduced[@]}" "$work/preview.ppm" "$x" "$y" "$width" "$height" "${pages[@]}"
}
eventually 60 preview_shown || fail "the preview pane ($size) shows no picture"
# The program started first may hand over to another of its own: the one
# that runs the preview is its parent.
settings_pid=$(ps -o ppid= -p "$pid" | tr -d ' ')
kill "$settings_pid"
wait "$settings" 2>/dev/null || true
# Its pane went with it: the hack ends as its window does.
preview_ended() { ! alive "$pid"; }
eventually 10 preview_ended || fail "the preview still runs after the settings closed"

stop_saver
echo "PASS"
