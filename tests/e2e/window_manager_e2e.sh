#!/usr/bin/env bash
# End-to-end test of ornament's window beside a real window manager
# (openbox): under LANG=C too its title arrives as UTF-8, as the window
# manager reads it (_NET_WM_NAME of type UTF8_STRING), and a window destroyed
# by another client, or its connection closed by one (a forced close), ends
# the program quietly with status 0, as a close does.
#
#   window_manager_e2e.sh ORNAMENT ORNAMENT-RECORD PICTURE-CHECK
set -euo pipefail
(($# == 3)) || { echo "usage: $0 ORNAMENT ORNAMENT-RECORD PICTURE-CHECK" >&2; exit 2; }
ornament=$1 recorder=$2 picture_check=$3

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"

step "starting Xvfb and openbox"
start_xvfb
mkdir "$work/home"
HOME="$work/home" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
managed() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
eventually 30 managed >/dev/null || fail "openbox did not start: $(cat "$work/openbox.log")"

step "LANG=C: the title as UTF-8, for the window manager and in WM_NAME"
LANG=C LC_ALL=C start utf8
for property in _NET_WM_NAME WM_NAME; do
  said=$(xprop -id "$window" "$property")
  [[ $said == "$property(UTF8_STRING) = \"$title\"" ]] || fail "$property: $said"
done
# openbox shows what it read: its frame's title is the client's name.
shown_title() { xprop -id "$window" _NET_WM_VISIBLE_NAME; }
[[ $(shown_title) == "_NET_WM_VISIBLE_NAME(UTF8_STRING) = \"$title\"" ]] ||
  fail "openbox's title: $(shown_title)"

step "the window destroyed by another client: a quiet end with status 0"
xdotool windowclose "$window"
expect_end utf8 10
[[ ! -s "$work/err.utf8" ]] || fail "the end was not quiet: $(cat "$work/err.utf8")"

step "killed by another client (xdotool windowkill): a quiet end with status 0"
start killed
xdotool windowkill "$window"
expect_end killed 10
[[ ! -s "$work/err.killed" ]] || fail "the end was not quiet: $(cat "$work/err.killed")"

step "--screensaver beside openbox: over the whole screen, and a key ends it"
"$ornament" --screensaver >"$work/out.saver" 2>"$work/err.saver" &
program=$!
window=$(timeout 15 xdotool search --sync --onlyvisible --name '^ornament ' | head -n1) ||
  fail "--screensaver: no window appeared"
eventually 30 has_geometry 1280x1024 || fail "--screensaver: the window is not full screen: $(geometry)"
alive "$program" || fail "--screensaver ended before any input"
keys a
expect_end saver 10
[[ ! -s "$work/err.saver" ]] || fail "--screensaver: the end was not quiet: $(cat "$work/err.saver")"

echo "PASS"
