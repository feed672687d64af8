#!/usr/bin/env bash
# The window and the terminal program run with a small stack (ulimit -s 500):
# nothing large sits on it. Each is seen drawing, then ended by SIGTERM with
# status 143; a stack overflow would end it with SIGSEGV at its start.
#
#   small_stack.sh ORNAMENT ORNAMENT_TERM
set -euo pipefail
real_ornament=$(realpath "$1")
term_bin=$(realpath "$2")
# shellcheck source=window_helpers.sh
source "$(dirname "$0")/window_helpers.sh"

# A program with the small stack: the limit set, then the program itself.
small() {
  printf '#!/bin/sh\nulimit -s 500 && exec "%s" "$@"\n' "$1" >"$work/small-$(basename "$1")"
  chmod +x "$work/small-$(basename "$1")"
  echo "$work/small-$(basename "$1")"
}

step "the window"
start_xvfb
ornament=$(small "$real_ornament")
# Under AddressSanitizer the window's OpenGL stack leaks at exit from code
# that is gone by then (see scripts/sanitize): leaks are not looked for here.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" start window
alive "$program" || fail "window: ended at once"
kill -TERM "$program"
expect_end window 10 143
echo "ok: the window with a 500 kB stack"

step "the terminal"
# script(1) gives the program a terminal; what it drew goes to the typescript.
TERM=xterm-256color script -qefc "$(small "$term_bin")" "$work/typescript" </dev/null >/dev/null 2>&1 &
script_pid=$!
at_exit "kill -TERM $script_pid 2>/dev/null" # script(1) ends the program with it
drawn() { [[ $(stat -c %s "$work/typescript" 2>/dev/null || echo 0) -gt 2000 ]]; }
for _ in $(seq 300); do drawn && break; alive "$script_pid" || break; sleep 0.1; done
drawn || fail "terminal: nothing drawn (script ended: $(alive "$script_pid" && echo no || echo yes))"
term_pid=$(pgrep -P "$script_pid" | head -n1)
[[ -n "$term_pid" ]] || fail "terminal: the program is not running"
kill -TERM "$term_pid"
wait_exit "$script_pid" 10 || fail "terminal: still running after SIGTERM"
((exit_status == 143)) || fail "terminal: exit status $exit_status, not 143"
echo "ok: the terminal with a 500 kB stack"
echo PASS
