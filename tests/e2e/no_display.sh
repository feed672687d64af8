#!/usr/bin/env bash
# ornament where no window can be opened: one line on standard error, exit
# status 1, soon, and nothing left running; likewise where SDL is told to use
# a driver that shows nothing. An X server that takes the
# connection and never answers is given up after a few seconds, and the
# terminal tried in its place.
#
#   no_display.sh ORNAMENT SILENT_X_SERVER
set -euo pipefail
(($# == 2)) || { echo "usage: $0 ORNAMENT SILENT_X_SERVER" >&2; exit 2; }
ornament=$1
silent_x_server=$2
# shellcheck source=e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
silent_socket=
stop_silent_server() {
  [[ -z ${silent_pid:-} ]] || kill "$silent_pid" 2>/dev/null || true
  [[ -z $silent_socket ]] || rm -f "$silent_socket"
}
at_exit stop_silent_server

# Runs ornament with the given environment changes; checks the outcome.
expect_refusal() {
  local what=$1 status=0
  shift
  timeout 15 env "$@" "$ornament" >"$work/out" 2>"$work/err" </dev/null || status=$?
  ((status != 124)) || fail "$what: still running after 15 s"
  ((status == 1)) || fail "$what: exit status $status, not 1"
  [[ ! -s "$work/out" ]] || fail "$what: wrote to standard output"
  (($(wc -l <"$work/err") == 1)) || fail "$what: not one line on standard error: $(cat "$work/err")"
  grep -q '^ornament: ' "$work/err" || fail "$what: the message does not name ornament"
  echo "$what: $(cat "$work/err")"
}

expect_refusal "no desktop" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
# No X server answers on a display number this high.
expect_refusal "an X display that is not there" -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4099

# SDL's drivers that show nothing would run the program unseen until killed.
for driver in dummy offscreen; do
  expect_refusal "SDL_VIDEODRIVER=$driver" -u WAYLAND_DISPLAY DISPLAY=:4099 SDL_VIDEODRIVER=$driver
  grep -q "SDL_VIDEODRIVER=$driver shows no window" "$work/err" ||
    fail "SDL_VIDEODRIVER=$driver: the message does not say the driver shows no window"
done

# An X server that takes the connection and never answers, on a display
# number no one uses: drawn at random, and another drawn should a copy of
# this test running at the same time have taken it first.
mkdir -p /tmp/.X11-unix
for ((attempt = 0; attempt < 20; attempt++)); do
  number=$((4100 + RANDOM % 1000))
  [[ ! -e /tmp/.X11-unix/X$number && ! -e /tmp/.X$number-lock ]] || continue
  "$silent_x_server" "/tmp/.X11-unix/X$number" >"$work/silent" 2>/dev/null &
  silent_pid=$!
  for ((tries = 0; tries < 100; tries++)); do
    [[ -s "$work/silent" ]] && break
    kill -0 "$silent_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ $(cat "$work/silent") == ready ]]; then
    silent_socket=/tmp/.X11-unix/X$number
    break
  fi
  kill "$silent_pid" 2>/dev/null || true
  silent_pid=
done
[[ $(cat "$work/silent") == ready ]] || fail "the silent X server did not start"
expect_refusal "a silent X server" -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:$number
grep -q "X server on DISPLAY=:$number did not answer" "$work/err" ||
  fail "a silent X server: the message does not say the X server did not answer"
grep -q "not a terminal" "$work/err" || fail "a silent X server: the terminal was not tried"
echo "PASS"
