#!/usr/bin/env bash
# ornament where no window can be opened: one line on standard error, exit
# status 1, at once, and nothing left running.
#
#   no_display.sh ORNAMENT
set -euo pipefail
(($# == 1)) || { echo "usage: $0 ORNAMENT" >&2; exit 2; }
ornament=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs ornament with the given environment changes; checks the outcome.
expect_refusal() {
  local what=$1 status=0
  shift
  timeout 10 env "$@" "$ornament" >"$work/out" 2>"$work/err" </dev/null || status=$?
  ((status != 124)) || fail "$what: still running after 10 s"
  ((status == 1)) || fail "$what: exit status $status, not 1"
  [[ ! -s "$work/out" ]] || fail "$what: wrote to standard output"
  (($(wc -l <"$work/err") == 1)) || fail "$what: not one line on standard error: $(cat "$work/err")"
  grep -q '^ornament: ' "$work/err" || fail "$what: the message does not name ornament"
  echo "$what: $(cat "$work/err")"
}

expect_refusal "no desktop" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
# No X server answers on a display number this high.
expect_refusal "an X display that is not there" -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4099
echo "PASS"
