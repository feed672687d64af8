# Shared by the end-to-end tests of ornament-term: a tmux server of the
# test's own, runs of the program from a small shell in a pane, and checks of
# the pane (its modes, its picture, what is left after the program ends).
#
# Sourced, with term_bin and record_bin set to the programs' paths. Makes
# $work, a temporary folder removed at exit, and $work/pixels, every pixel of
# the whole drawing with its colour ("x y colour").

command -v tmux >/dev/null || { echo "FAIL: tmux is not installed" >&2; exit 1; }
locale -a 2>/dev/null | grep -ix 'c.utf-\?8' >/dev/null || { echo "FAIL: no C.UTF-8 locale" >&2; exit 1; }

export LC_ALL=C # the captures are parsed byte by byte
unset TMUX
# shellcheck source=e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
socket="ornament-e2e-$$-$RANDOM"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
stop_tmux() {
  # The server leaves its socket behind when it is killed.
  local socket_path
  socket_path=$(tm display-message -p '#{socket_path}' 2>/dev/null) || true
  tm kill-server 2>/dev/null || true
  [[ -z $socket_path ]] || rm -f "$socket_path"
  sleep 0.3 # for the panes' pipes to close
}
at_exit stop_tmux

pane_format() { tm display-message -p -t "$1" "$2"; }
# What a program can change and must give back: the alternate screen, the
# cursor's visibility, the keypad modes.
pane_modes() { pane_format "$1" '#{alternate_on} #{cursor_flag} #{keypad_flag} #{keypad_cursor_flag}'; }
alternate_on() { [[ $(pane_format "$1" '#{alternate_on}') == 1 ]]; }
alternate_off() { [[ $(pane_format "$1" '#{alternate_on}') == 0 ]]; }
capture() { tm capture-pane -t "$1" -e -p; }
exists() { [[ -e $1 ]]; }
# (No grep -q after a pipe: it stops reading at the first match, and under
# pipefail the writer's SIGPIPE then makes the whole test false.)
shows_text() { tm capture-pane -t "$1" -p | grep -F -- "$2" >/dev/null; }

# The braille cells of a capture with colours, one "row column colour" per
# line; colours as the terminal was told them: "94" for SGR 94, "rgb85,85,255"
# for SGR 38;2;85;85;255, "default" for none.
braille_cells() {
  awk '
    function sgr(p,   n, a, k) {
      if (p == "") p = "0"
      n = split(p, a, ";")
      for (k = 1; k <= n; k++) {
        if (a[k] == 0 || a[k] == 39) fg = "default"
        else if ((a[k] >= 30 && a[k] <= 37) || (a[k] >= 90 && a[k] <= 97)) fg = a[k]
        else if (a[k] == 38 && a[k + 1] == 5) { fg = "idx" a[k + 2]; k += 2 }
        else if (a[k] == 38 && a[k + 1] == 2) { fg = "rgb" a[k + 2] "," a[k + 3] "," a[k + 4]; k += 4 }
        else if (a[k] == 48 && a[k + 1] == 5) k += 2
        else if (a[k] == 48 && a[k + 1] == 2) k += 4
      }
    }
    BEGIN { fg = "default" }
    {
      line = $0; n = length(line); column = 0; i = 1
      while (i <= n) {
        c = substr(line, i, 1)
        if (c == "\033") {
          if (substr(line, i + 1, 1) == "[") {
            j = i + 2
            while (j <= n && substr(line, j, 1) ~ /[0-9;:]/) j++
            if (substr(line, j, 1) == "m") sgr(substr(line, i + 2, j - i - 2))
            i = j + 1
          } else i += 2
          continue
        }
        if (c >= "\300") {  # the first byte of a UTF-8 character
          b = substr(line, i + 1, 1)
          if (c == "\342" && b >= "\240" && b <= "\243") print NR - 1, column, fg
          column++; i++
          while (i <= n && (d = substr(line, i, 1)) >= "\200" && d < "\300") i++
          continue
        }
        column++; i++
      }
    }'
}

# Where the ornament's dots may show, for a picture at LEFT TOP COLUMNS ROWS
# (in cells): "row column colour" for every cell that holds a pixel of that
# colour on some page of the whole drawing. The cells' dots cover the
# pixels as the backend shares them out. With a fifth argument, the pixels
# ("x y what") come from that file instead: "row column what".
allowed_cells() {
  awk -v L="$1" -v T="$2" -v C="$3" -v R="$4" '
    BEGIN {
      for (d = 0; d < R * 4; d++) {
        f = int(d * 200 / (R * 4)); l = int((d + 1) * 200 / (R * 4)); if (l == f) l = f + 1
        for (p = f; p < l; p++) rows[p] = rows[p] " " (T + int(d / 4))
      }
      for (d = 0; d < C * 2; d++) {
        f = int(d * 320 / (C * 2)); l = int((d + 1) * 320 / (C * 2)); if (l == f) l = f + 1
        for (p = f; p < l; p++) cols[p] = cols[p] " " (L + int(d / 2))
      }
    }
    {
      nr = split(rows[$2], rr, " "); nc = split(cols[$1], cc, " ")
      for (a = 1; a <= nr; a++) for (b = 1; b <= nc; b++) {
        key = rr[a] " " cc[b] " " $3
        if (!(key in seen)) { seen[key] = 1; print key }
      }
    }' "${5:-$work/pixels}"
}

# check_picture SESSION LEFT TOP COLUMNS ROWS BLUE RED: the capture shows at
# least 20 braille cells of each of the ornament's colours (light blue 9 as
# BLUE, light red 12 as RED), each one where a dot of its colour lies.
check_picture() {
  local session=$1 blue=$6 red=$7
  capture "$session" >"$work/$session.capture"
  braille_cells <"$work/$session.capture" >"$work/$session.cells"
  allowed_cells "$2" "$3" "$4" "$5" >"$work/$session.allowed"
  awk -v blue="$blue" -v red="$red" '
    NR == FNR { allowed[$0] = 1; next }
    {
      colour = $3 == blue ? 9 : $3 == red ? 12 : -1
      if (colour == 9) blues++
      if (colour == 12) reds++
      if (colour < 0 || !(($1 " " $2 " " colour) in allowed)) {
        if (bad++ < 5) print "  cell at row " $1 ", column " $2 " in colour " $3 " lies off the ornament" > "/dev/stderr"
      }
    }
    END { exit !(bad == 0 && blues >= 20 && reds >= 20) }' "$work/$session.allowed" "$work/$session.cells"
}

# input_taken SESSION: the program has read everything typed into the pane
# (the terminal holds no unread input, nor tmux any unsent).
input_taken() {
  perl -e 'use Fcntl; sysopen(my $tty, $ARGV[0], O_RDONLY | O_NOCTTY | O_NONBLOCK) or exit 1;
    my $n = pack("i", 0); ioctl($tty, 0x541B, $n) or exit 1;  # FIONREAD
    exit(unpack("i", $n) == 0 ? 0 : 1)' "$(pane_format "$1" '#{pane_tty}')"
}

has_braille() { capture "$1" | braille_cells | awk 'END { exit NR == 0 }'; }
no_braille() { ! has_braille "$1"; }

# cycles_pages SESSION: 20 captures 40 ms apart show between 2 and 12
# different pictures, as playback's six pages do; the number goes to $distinct.
cycles_pages() {
  local i
  rm -f "$work/$1".frame*
  for i in $(seq 1 20); do
    capture "$1" >"$work/$1.frame$i"
    sleep 0.04
  done
  distinct=$(md5sum "$work/$1".frame* | awk '{ print $1 }' | sort -u | wc -l)
  ((distinct >= 2 && distinct <= 12))
}

# The program runs from a small shell in the pane that waits for a go-ahead
# (so the pane's modes can be read first), records the terminal's modes before
# and after and the exit status, the status as a shell gives it and how the
# program ended ("exit N" or "signal N"), then leaves an interactive shell in
# the pane. The shell is a job of a shell with job control, as from a prompt:
# Ctrl+Z and SIGTSTP stop the program, and SIGCONT lets it go on in front.
cat >"$work/run.sh" <<EOF
#!/bin/sh
cd "$work"
ulimit -c 0
while [ ! -e "\$1.go" ]; do sleep 0.05; done
stty -g > "\$1.before"
perl -e 'system { \$ARGV[1] } \$ARGV[1];
  my \$s = \$?;
  open my \$how, ">", "\$ARGV[0].how" or die "\$!";
  print \$how ((\$s & 127) ? "signal " . (\$s & 127) : "exit " . (\$s >> 8)), "\n";
  exit((\$s & 127) ? 128 + (\$s & 127) : \$s >> 8);' "\$1" "\${2:-$term_bin}"
echo \$? > "\$1.status.tmp"
stty -g > "\$1.after"
mv "\$1.status.tmp" "\$1.status"
PS1='done\$ ' exec sh -i
EOF

# run_command NAME COLORTERM [PROGRAM]: the pane's command that runs the
# program (by default ornament-term) through run.sh, with no desktop.
run_command() {
  echo "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color COLORTERM=$2 LANG=C.UTF-8 LC_ALL=C.UTF-8" \
    "bash --norc --noprofile -c 'set -m; sh $work/run.sh $1 ${3:-}; exit'"
}

# start_run NAME COLUMNS ROWS COLORTERM [PROGRAM]: starts the program in its
# own session.
start_run() {
  tm new-session -d -s "$1" -x "$2" -y "$3" "$(run_command "$1" "$4" "${5:-}")"
  eventually 10 tm has-session -t "$1" || fail "$1: no tmux session"
  pane_modes "$1" >"$work/$1.modes"
  touch "$work/$1.go"
  eventually 10 alternate_on "$1" || fail "$1: the program did not switch to the alternate screen"
}

# program_pid SESSION: the pid of the program run in the session's pane.
program_pid() {
  local shell_pid
  shell_pid=$(pgrep -P "$(pane_format "$1" '#{pane_pid}')" -x sh) &&
    pgrep -P "$(pgrep -P "$shell_pid" -x perl)" -x "${2:-ornament-term}"
}

# kill_program SESSION SIGNAL
kill_program() {
  local pid
  pid=$(program_pid "$1") || fail "$1: no ornament-term process"
  kill "-$2" "$pid"
}

# check_ending NAME STATUS [HOW]: the program ended with STATUS, by HOW ("exit"
# or "signal N") when given, and gave the terminal back as it found it.
check_ending() {
  eventually 10 exists "$work/$1.status" || fail "$1: the program did not end"
  local status how=unknown
  status=$(cat "$work/$1.status")
  [[ ! -e $work/$1.how ]] || how=$(cat "$work/$1.how")
  [[ $status == "$2" ]] || fail "$1: exit status $status ($how), expected $2"
  [[ -z ${3:-} || $how == "$3"* ]] || fail "$1: ended by $how, expected $3"
  cmp -s "$work/$1.before" "$work/$1.after" || fail "$1: stty -g differs after the run: $(cat "$work/$1.before") / $(cat "$work/$1.after")"
  [[ $(pane_modes "$1") == "$(cat "$work/$1.modes")" ]] ||
    fail "$1: pane modes '$(pane_modes "$1")' after the run, '$(cat "$work/$1.modes")' before"
  no_braille "$1" || fail "$1: the picture is still on the screen"
  pass "$1: ended with status $2; terminal modes, cursor, keypad and screen as before"
}

# shell_answers NAME: a command typed into the pane after the program ended
# runs there (whatever keys were left unread go first, and Ctrl+U erases them).
shell_answers() {
  tm send-keys -t "$1" C-u "echo typed > $1.typed" Enter
  eventually 10 exists "$work/$1.typed" || fail "$1: a command typed after the run did not run"
}

"$record_bin" --trace - | awk '$1 == "plot" && $6 != "-" { print $6, $7, $5 }' | sort -u >"$work/pixels"
[[ -s $work/pixels ]] || fail "the recorder gave no pixels"
