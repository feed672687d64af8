#!/usr/bin/env bash
# ornament-term and ornament-record as shells and hurried hands start them,
# in tmux:
#
# - Ctrl+Z and fg, five times, through a shell that started the program
#   without exec (sh -c 'ornament-term; echo ...'), fg typed as soon as the
#   shell has the terminal: each time the program runs again with its picture
#   (before, it could stay stopped after fg); Enter then starts playback and
#   Esc ends it with 0.
# - SIGHUP, SIGINT and SIGQUIT that the parent shell ignores (trap ""): the
#   program stays, and SIGTERM then ends it with 143.
# - Esc and Enter sent in one write while drawing: Enter starts playback
#   (both were dropped); an arrow whose bytes come 50 ms apart is an arrow,
#   not an Esc that ends the program.
# - The recorder's progress bar in a terminal 40 columns wide stays on one
#   line and is gone at the end (it wrapped into lines that stayed).
#
# Usage: terminal_wrappers.sh ORNAMENT_TERM ORNAMENT_RECORD
set -euo pipefail

term_bin=$(realpath "$1")
record_bin=$(realpath "$2")
# shellcheck source=terminal_lib.sh
source "$(dirname "$0")/terminal_lib.sh"

process_state() { awk '{ print $3 }' "/proc/$1/stat"; }
running() { [[ -e /proc/$1 && $(process_state "$1") != T ]]; }
# The tty's foreground process group is the shell's own: it has the terminal.
shell_has_terminal() { [[ $(ps -o tpgid= -p "$1" | tr -d ' ') == "$1" ]]; }
back_with_picture() { running "$2" && alternate_on "$1" && has_braille "$1"; }
# Whether the process ignores the signal, as /proc tells (SigIgn).
ignores() {
  local mask
  mask=$(awk '$1 == "SigIgn:" { print $2 }' "/proc/$1/status")
  (((0x$mask >> ($2 - 1)) & 1))
}
# Whether it has its own handler for the signal (SigCgt): it has started.
catches() {
  local mask
  mask=$(awk '$1 == "SigCgt:" { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  [[ -n $mask ]] && (((0x$mask >> ($2 - 1)) & 1))
}

# An interactive shell in a pane, with job control, as at a prompt.
start_shell() {
  tm new-session -d -s "$1" -x "$2" -y "$3" \
    "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='ready\$ ' bash --norc --noprofile -i"
  eventually 10 shows_text "$1" 'ready$' || fail "$1: no shell in the pane"
  shell=$(pane_format "$1" '#{pane_pid}')
}

# --- Ctrl+Z and fg through a wrapper shell ---
start_shell wrapper 100 40
tm send-keys -t wrapper "sh -c '$term_bin; echo en\"\"ded-\$?'" Enter
eventually 20 alternate_on wrapper || fail "wrapper: the program did not start"
pid=$(pgrep -x ornament-term -s "$(ps -o sid= -p "$shell" | tr -d ' ')") || fail "wrapper: no program"
eventually 20 has_braille wrapper || fail "wrapper: no picture"
for trial in 1 2 3 4 5; do
  tm send-keys -t wrapper C-z
  for _ in $(seq 1000); do
    shell_has_terminal "$shell" && break
    sleep 0.01
  done
  shell_has_terminal "$shell" || fail "wrapper: Ctrl+Z $trial did not give the shell the terminal"
  tm send-keys -t wrapper fg Enter
  eventually 20 back_with_picture wrapper "$pid" ||
    fail "wrapper: after Ctrl+Z and fg $trial the program is in state $(process_state "$pid")" \
      "with the alternate screen $(pane_format wrapper '#{alternate_on}')"
done
pass "wrapper: Ctrl+Z and fg five times through sh -c, the picture back each time"
tm send-keys -t wrapper Enter
eventually 30 cycles_pages wrapper || fail "wrapper: Enter did not start playback"
tm send-keys -t wrapper Escape
eventually 20 shows_text wrapper "ended-0" || fail "wrapper: Esc did not end the program with 0"
pass "wrapper: keys work, Esc ended it with 0"

# --- Signals that the parent ignores ---
cat >"$work/ignoring.sh" <<EOF
#!/bin/bash
trap "" HUP INT QUIT
exec "$term_bin"
EOF
chmod +x "$work/ignoring.sh"
start_run ignored 100 40 "" "$work/ignoring.sh"
pid=$(program_pid ignored) || fail "ignored: no program"
eventually 20 catches "$pid" 15 || fail "ignored: the program set no handler for SIGTERM"
for signal in 1 2 3; do
  ignores "$pid" "$signal" || fail "ignored: signal $signal is no longer ignored"
done
kill -HUP "$pid"
kill -INT "$pid"
kill -QUIT "$pid"
kill -TERM "$pid"
check_ending ignored 143 exit
pass "ignored: SIGHUP, SIGINT and SIGQUIT stayed ignored"

# --- Quick keys ---
# Esc and Enter in one write while drawing: Esc is ignored there, Enter starts
# playback, where Esc then ends the program (while drawing it would not).
start_run quick 100 40 ""
eventually 20 has_braille quick || fail "quick: no picture while drawing"
tm send-keys -t quick -H 1b 0d
eventually 10 input_taken quick || fail "quick: Esc and Enter were not read"
eventually 30 cycles_pages quick || fail "quick: Esc and Enter at once did not start playback"
tm send-keys -t quick Escape
check_ending quick 0 exit
pass "quick: Esc then Enter in one write: Enter started playback"
# In playback, the arrow's bytes 50 ms apart, in one queue of tmux commands:
# an Esc would end the program before SIGTERM does.
start_run split 100 40 ""
eventually 20 has_braille split || fail "split: no picture while drawing"
tm send-keys -t split Enter
eventually 30 cycles_pages split || fail "split: Enter did not start playback"
tm send-keys -t split -H 1b \; run-shell "sleep 0.05" \; send-keys -t split -H 5b 44
eventually 10 input_taken split || fail "split: the split arrow was not read"
kill_program split TERM
check_ending split 143 exit
pass "split: an arrow split by 50 ms did not end the program"

# --- The progress bar in 40 columns ---
bar_lines() { tm capture-pane -t bar -p | grep -c '%' || true; }
start_shell bar 40 20
tm send-keys -t bar "$record_bin --until 25s --video $work/bar.mp4; echo rec\"\"orded-\$?" Enter
most=0
for _ in $(seq 600); do
  lines=$(bar_lines)
  ((lines > most)) && most=$lines
  shows_text bar "recorded-" && break
  sleep 0.02
done
shows_text bar "recorded-0" || fail "bar: the recorder did not end with 0"
((most == 1)) || fail "bar: the progress bar took $most lines at most (1 expected)"
(($(bar_lines) == 0)) || fail "bar: the progress bar stayed after the run"
pass "bar: one line in 40 columns, gone at the end"
