#!/usr/bin/env bash
# End-to-end test of ornament-term in a real terminal: tmux, on a server of
# its own. Checks the picture (braille cells in the right colours where the
# ornament's dots lie, for the terminal's size), playback, resizing, the
# too-small message, and that every way of ending (Esc, SIGTERM, Ctrl+C,
# SIGHUP, a crash, and Ctrl+Z with fg before it; Esc, SIGTERM or a crash
# after Ctrl+S) leaves the terminal as it was, with the right exit status;
# that each frame is written as one synchronised update, and that while
# drawing each refresh shows the next page. Also reports the bytes per
# second that playback writes, and checks that memory stays bounded in a
# 4000 x 2000 pane.
#
# Also checks that ornament, the window program, runs in the terminal when no
# desktop is there.
#
# Through links that are slow or stop reading (e2e_slow_link), the
# program's clock holds and a quit still ends it at once.
#
# Usage: ornament_term_e2e.sh ORNAMENT_TERM ORNAMENT_RECORD ORNAMENT SLOW_TERMINAL
set -euo pipefail

term_bin=$(realpath "$1")
record_bin=$(realpath "$2")
window_bin=$(realpath "$3")
link_bin=$(realpath "$4")
# shellcheck source=terminal_lib.sh
source "$(dirname "$0")/terminal_lib.sh"

# measure_bytes SESSION SECONDS: what the program writes per second.
measure_bytes() {
  tm pipe-pane -t "$1" "cat > $work/$1.bytes"
  sleep "$2"
  tm pipe-pane -t "$1"
  sleep 0.3
  local bytes
  bytes=$(stat -c %s "$work/$1.bytes")
  echo "measured: $1: $((bytes / $2)) bytes/s"
}

# link_program NAME RATE: a program for start_run, ornament-term behind a
# link that passes on RATE bytes a second.
link_program() {
  printf '#!/bin/sh\nE2E_LINK_BACKED_UP=%q exec %q %q %q\n' "$work/$1.backed-up" "$link_bin" "$2" \
    "$term_bin" >"$work/$1.link"
  chmod +x "$work/$1.link"
  echo "$work/$1.link"
}
# link_pids SESSION: the link's pid and the program's behind it.
link_pids() {
  local link
  link=$(program_pid "$1" e2e_slow_link) && echo "$link $(pgrep -P "$link" -x ornament-term)"
}

# ---- The whole drawing in two colour depths, begun here, judged later ------
# Two runs side by side, in the 16 ANSI colours and in direct colour, that
# draw the whole ornament while the other runs go on.
start_run full 160 60 ""
start_run direct 160 60 truecolor
# And through a link of 5,000 bytes a second, a tenth of what the drawing
# writes: the drawing must still end when its 40.3 s are over, frames being
# dropped rather than queued.
start_run slow 160 60 "" "$(link_program slow 5000)"
started_slow=$SECONDS
eventually 30 check_picture direct 0 0 160 60 rgb85,85,255 rgb255,85,85 ||
  fail "direct: no braille picture in RGB 5555FF and FF5555 where the ornament lies"
pass "direct: braille cells in the PC's light blue and light red (RGB) where the ornament lies"

# ---- 16 ANSI colours, 160 x 60; playback, resizing, Esc ------------------
start_run ansi 160 60 ""
eventually 30 check_picture ansi 0 0 160 60 94 91 ||
  fail "ansi: no braille picture in bright blue (94) and bright red (91) where the ornament lies"
pass "ansi: braille cells in bright blue and bright red where the ornament lies"

# whole_frames FILE COUNT: FILE, bytes the program wrote, holds at least COUNT
# frames, each one synchronised update (CSI ? 2026 h ... CSI ? 2026 l), with
# nothing written between them. The capture may begin and end inside a frame.
whole_frames() {
  perl -0777 -ne '
    my @parts = split /\e\[\?2026([hl])/;
    shift @parts;  # before the first mark: the end of a frame begun earlier
    my ($frames, $open, $cut) = (0, 0, 0);
    while (my ($mark, $after) = splice @parts, 0, 2) {
      if ($mark eq "h") { exit 1 if $open; $open = 1; next; }
      if ($open) { $open = 0; $frames++; }
      else { exit 1 if $frames || $cut++; }  # only the first frame may be cut
      exit 1 if @parts && length $after;  # bytes outside any frame
    }
    exit($frames >= '"$2"' ? 0 : 1);' "$1"
}
tm pipe-pane -t ansi "cat > $work/ansi.bytes"
eventually 30 whole_frames "$work/ansi.bytes" 30 ||
  fail "ansi: the drawing is not written as whole synchronised frames"
tm pipe-pane -t ansi
pass "ansi: each frame of the drawing is one synchronised update"

tm send-keys -t ansi Enter
eventually 30 cycles_pages ansi || fail "ansi: $distinct different pictures in 20 captures; playback cycles six pages"
pass "ansi: playback cycles ($distinct different pictures in 20 captures)"

tm resize-window -t ansi -x 160 -y 30
eventually 10 check_picture ansi 40 0 80 30 94 91 ||
  fail "ansi: after resizing to 160 x 30 the picture is not 80 x 30 cells at column 40"
pass "ansi: resized to 160 x 30, the picture is laid out again at 80 x 30, centred"

tm resize-window -t ansi -x 30 -y 10
eventually 10 shows_text ansi "Enlarge the terminal" ||
  fail "ansi: no message in a 30 x 10 terminal"
no_braille ansi || fail "ansi: a picture in a 30 x 10 terminal"
pass "ansi: 30 x 10 asks for a larger terminal"
tm resize-window -t ansi -x 100 -y 40
eventually 10 check_picture ansi 0 1 100 38 94 91 ||
  fail "ansi: after growing to 100 x 40 the picture is not 100 x 38 cells at row 1"
pass "ansi: grown again to 100 x 40, the picture is back"

# One Esc, typed while a page is shown, ends playback.
tm send-keys -t ansi Escape
check_ending ansi 0 exit

# ---- ornament with no desktop runs in the terminal ------------------------
start_run fallback 100 40 "" "$window_bin"
eventually 30 check_picture fallback 0 1 100 38 94 91 ||
  fail "fallback: ornament with no desktop shows no picture in the terminal"
tm send-keys -t fallback Enter
eventually 30 cycles_pages fallback || fail "fallback: Enter did not start playback"
tm send-keys -t fallback Escape
check_ending fallback 0 exit

# ---- Ctrl+Z, fg and Ctrl+C from an interactive shell ---------------------
tm new-session -d -s shell -x 100 -y 40 \
  "env -i PATH=$PATH HOME=$work TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='ready\$ ' bash --norc --noprofile -i"
eventually 10 shows_text shell 'ready$' || fail "shell: no prompt"
pane_modes shell >"$work/shell.modes"
tm send-keys -t shell "cd $work; stty -g > shell.before; $term_bin" Enter
eventually 10 alternate_on shell || fail "shell: the program did not start"
eventually 30 check_picture shell 0 1 100 38 94 91 || fail "shell: no picture"
pane_modes shell >"$work/shell.running"
tm send-keys -t shell C-z
eventually 10 shows_text shell Stopped || fail "shell: Ctrl+Z did not stop it"
alternate_off shell || fail "shell: stopped, but the alternate screen is still on"
[[ $(pane_modes shell) == "$(cat "$work/shell.modes")" ]] || fail "shell: stopped, but the modes are not restored"
tm send-keys -t shell "stty -g > shell.stopped" Enter
eventually 10 exists "$work/shell.stopped" || fail "shell: the shell does not answer"
eventually 10 [ -s "$work/shell.stopped" ] || fail "shell: stty -g wrote nothing"
cmp -s "$work/shell.before" "$work/shell.stopped" || fail "shell: stopped, but stty -g differs"
pass "shell: Ctrl+Z suspends with the terminal restored"
tm send-keys -t shell fg Enter
eventually 10 alternate_on shell || fail "shell: fg did not bring the picture back"
eventually 10 check_picture shell 0 1 100 38 94 91 || fail "shell: after fg, no picture"
[[ $(pane_modes shell) == "$(cat "$work/shell.running")" ]] ||
  fail "shell: after fg the pane modes are '$(pane_modes shell)', not '$(cat "$work/shell.running")' as before Ctrl+Z"
pass "shell: fg brings the picture back, with the alternate screen, cursor and keypad as before"
tm send-keys -t shell C-c
eventually 10 alternate_off shell || fail "shell: Ctrl+C did not end the program"
tm send-keys -t shell 'echo $? > shell.status.tmp; stty -g > shell.after; mv shell.status.tmp shell.status' Enter
check_ending shell 130

# ---- LINES and COLUMNS exported ---------------------------------------------
# A shell's LINES=5 COLUMNS=5, exported, do not shrink the picture: the
# terminal's own size wins.
printf '#!/bin/sh\nLINES=5 COLUMNS=5 exec %q\n' "$term_bin" >"$work/envsize.sh"
chmod +x "$work/envsize.sh"
start_run envsize 100 40 "" "$work/envsize.sh"
eventually 30 check_picture envsize 0 1 100 38 94 91 ||
  fail "envsize: with LINES=5 COLUMNS=5 exported, no 100 x 38 picture in a 100 x 40 pane"
kill_program envsize TERM
check_ending envsize 143 exit

# ---- A crash and a hang-up ------------------------------------------------
start_run crash 100 40 ""
start_run hangup 100 40 ""
eventually 30 has_braille crash || fail "crash: no picture"
eventually 30 has_braille hangup || fail "hangup: no picture"
kill_program crash SEGV
kill_program hangup HUP
check_ending crash 139 "signal 11" # the shell's status for a death by SIGSEGV
check_ending hangup 129 exit

# ---- Signals that end the process by default -------------------------------
# Nothing asks for them (SIGUSR1, SIGPIPE, SIGXFSZ, a real-time one): each
# still ends the program by the signal, with the terminal given back first.
fatal_signals=(USR1 PIPE XFSZ RTMIN+3)
for signal in "${fatal_signals[@]}"; do start_run "fatal-$signal" 100 40 ""; done
for signal in "${fatal_signals[@]}"; do
  eventually 30 has_braille "fatal-$signal" || fail "fatal-$signal: no picture"
  kill_program "fatal-$signal" "$signal"
done
for signal in "${fatal_signals[@]}"; do
  number=$(kill -l "$signal")
  check_ending "fatal-$signal" $((128 + number)) "signal $number"
done

# ---- A terminal that stopped reading (Ctrl+S) -----------------------------
# Esc in playback, SIGTERM and a crash each still give the whole terminal
# back: the alternate screen left, cursor and keypad as they were.
start_run stopesc 100 40 ""
start_run stopterm 100 40 ""
start_run stopcrash 100 40 ""
tm send-keys -t stopesc Enter
eventually 30 cycles_pages stopesc || fail "stopesc: Enter did not start playback"
for run in stopesc stopterm stopcrash; do
  eventually 30 has_braille $run || fail "$run: no picture"
  tm send-keys -t $run C-s
done
tm send-keys -t stopesc Escape
kill_program stopterm TERM
kill_program stopcrash SEGV
check_ending stopesc 0 exit
check_ending stopterm 143 exit
check_ending stopcrash 139 "signal 11"

# ---- A huge terminal ------------------------------------------------------
# The program's memory stays bounded however large the terminal grows: a
# 4000 x 2000 pane is used only up to a size, not cell by cell.
peak_kb() { awk '$1 == "VmHWM:" { print $2 }' "/proc/$1/status"; }
# Braille below the 40 rows the pane had: the large size is laid out.
drawn_below_row_40() {
  tm capture-pane -t huge -e -p -E 400 | braille_cells | awk '$1 >= 40 { found = 1 } END { exit !found }'
}
start_run huge 100 40 ""
eventually 30 check_picture huge 0 1 100 38 94 91 || fail "huge: no picture"
huge_pid=$(program_pid huge) || fail "huge: no ornament-term process"
tm resize-window -t huge -x 4000 -y 2000
eventually 60 drawn_below_row_40 || fail "huge: no picture laid out in a 4000 x 2000 pane"
peak=$(peak_kb "$huge_pid")
((peak < 100 * 1024)) || fail "huge: $((peak / 1024)) MB at its peak in a 4000 x 2000 pane"
echo "measured: huge: $((peak / 1024)) MB at the peak in a 4000 x 2000 pane"
tm resize-window -t huge -x 100 -y 40
eventually 30 check_picture huge 0 1 100 38 94 91 || fail "huge: shrunk to 100 x 40, the picture is not back"
kill_program huge TERM
check_ending huge 143 exit

# ---- The whole drawing, judged: default playback; SIGTERM -----------------
# The finished ornament lights about 2,900 cells of a 160 x 60 pane; the
# drawing passes 2,800 only in its second half.
much_drawn() { (($(capture "$1" | braille_cells | wc -l) >= 2800)); }
eventually 120 much_drawn full || fail "full: no finished picture"
eventually 120 much_drawn direct || fail "direct: no finished picture"
# Its last seconds add no cell of this size: from then on, as in playback,
# every capture shows one of the six finished pages, each of which lights
# over 2,900 cells. The bytes are measured while they cycle.
finished_pages() {
  local i
  for i in $(seq 1 10); do
    (($(capture "$1" | braille_cells | wc -l) >= 2900)) || return 1
  done
}
eventually 120 finished_pages full || fail "full: the finished pages do not cycle"
eventually 120 finished_pages direct || fail "direct: the finished pages do not cycle"
pass "full, direct: the whole ornament drawn, its finished pages cycling"
measure_bytes full 10 >"$work/full.measured" &
measure_bytes direct 10
wait
cat "$work/full.measured"
check_picture full 0 0 160 60 94 91 || fail "full: the finished picture lies off the ornament"

kill_program full TERM
kill_program direct TERM
check_ending full 143 exit
check_ending direct 143 exit

# Esc acts only in playback: typed again and again, it ends the slow run as
# soon as its drawing is over, however slow the link: frames that cannot be
# sent in time are dropped, not queued.
until [[ -e $work/slow.status ]] || ((SECONDS > started_slow + 60)); do
  tm send-keys -t slow Escape
  sleep 0.5
done
check_ending slow 0 exit
echo "measured: slow: the drawing through 5,000 bytes/s ended after about $((SECONDS - started_slow)) s"

# ---- Links that stop reading -----------------------------------------------
# A link that stops passing the program's output on (a stalled ssh link, a
# paused emulator): a quit signal, or Esc in playback, still ends the program
# at once, with the terminal's modes given back. (What the link never passes
# on, the alternate screen's end among it, is lost with it.)
start_run stallterm 100 40 "" "$(link_program stallterm 1000000000)"
start_run stallesc 100 40 "" "$(link_program stallesc 1000000000)"
tm send-keys -t stallesc Enter
eventually 30 cycles_pages stallesc || fail "stallesc: Enter did not start playback"
eventually 30 has_braille stallterm || fail "stallterm: no picture"
for run in stallterm stallesc; do
  read -r link pid <<<"$(link_pids $run)" || fail "$run: no link and program"
  kill -USR1 "$link"
  echo "$pid" >"$work/$run.pid"
done
for run in stallterm stallesc; do
  eventually 30 exists "$work/$run.backed-up" || fail "$run: the program's output did not back up"
done
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
stopped_at=$(now_ms)
kill -TERM "$(cat "$work/stallterm.pid")"
tm send-keys -t stallesc Escape
for run in stallterm stallesc; do
  eventually 10 exists "$work/$run.status" || fail "$run: the program did not end behind a stalled link"
done
echo "measured: stalled link: both ended within $(($(now_ms) - stopped_at)) ms of SIGTERM and Esc"
[[ $(cat "$work/stallterm.status") == 143 ]] || fail "stallterm: status $(cat "$work/stallterm.status"), not 143"
[[ $(cat "$work/stallesc.status") == 0 ]] || fail "stallesc: status $(cat "$work/stallesc.status"), not 0"
for run in stallterm stallesc; do
  cmp -s "$work/$run.before" "$work/$run.after" || fail "$run: stty -g differs after the run"
done
pass "stallterm, stallesc: SIGTERM and Esc end the program behind a stalled link, modes given back"

# ---- While drawing, each refresh shows the next page ----------------------
# (On its own, so that no other run competes for the machine.)
# The program's bytes from its very start are replayed frame by frame (one
# synchronised update each) into a second pane, and each frame's picture is
# told by the page whose dots it shows: by the cells only that page's dots light.
"$record_bin" --trace - | awk '$1 == "plot" && $6 != "-" { print $6, $7, $2 }' | sort -u >"$work/page-pixels"
allowed_cells 0 0 160 60 "$work/page-pixels" |
  awk '{ key = $1 " " $2; page[key] = $3; n[key]++ }
       END { for (key in n) if (n[key] == 1) print key, page[key] }' >"$work/page-cells"

tm new-session -d -s pacing -x 160 -y 60 "$(run_command pacing "")"
eventually 10 tm has-session -t pacing || fail "pacing: no tmux session"
pane_modes pacing >"$work/pacing.modes"
tm pipe-pane -t pacing "cat > $work/pacing.bytes"
touch "$work/pacing.go"
# ends FILE COUNT: FILE holds at least COUNT ends of frames.
ends() { perl -0777 -ne 'my $n = () = /\e\[\?2026l/g; exit($n >= '"$2"' ? 0 : 1)' "$1"; }
eventually 60 ends "$work/pacing.bytes" 120 || fail "pacing: fewer than 120 frames written"
tm pipe-pane -t pacing
kill_program pacing TERM
check_ending pacing 143 exit

# One file a frame, the frame cut off at the end left out.
mkdir "$work/replay"
REPLAY="$work/replay" perl -0777 -ne '
  my @frames = split /(?<=\e\[\?2026l)/;
  pop @frames;
  for my $i (0 .. $#frames) {
    open my $out, ">", sprintf("%s/frame%04d", $ENV{REPLAY}, $i) or die "$!";
    print $out $frames[$i];
  }' "$work/pacing.bytes"
# The replaying pane writes the bytes as they are (no newline translation:
# they went through one already) and waits for each frame to be read.
printf '%s\n' '#!/bin/sh' 'stty -opost -echo' 'cd "$1"' \
  'for frame in frame????; do' \
  '  cat "$frame"; touch "$frame.shown"' \
  '  while [ ! -e "$frame.next" ]; do sleep 0.01; done' \
  'done' 'exec sleep 600' >"$work/replay.sh"
tm new-session -d -s replay -x 160 -y 60 \
  "env TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 sh $work/replay.sh $work/replay"
for frame in "$work"/replay/frame????; do
  deadline=$((SECONDS + 10))
  until [[ -e $frame.shown ]]; do
    ((SECONDS < deadline)) || fail "replay: $frame was not shown"
    sleep 0.01
  done
  capture replay | braille_cells |
    awk 'NR == FNR { page[$1 " " $2] = $3; next }
         ($1 " " $2) in page { votes[page[$1 " " $2]]++ }
         END {
           best = "-"
           for (p in votes) if (best == "-" || votes[p] > votes[best]) best = p
           print (best != "-" && votes[best] >= 10) ? best : "-"
         }' "$work/page-cells" - >>"$work/pages-shown"
  touch "$frame.next"
done
# The last 60 frames that show a page, and the steps between them.
grep -v -- - "$work/pages-shown" | tail -n 60 >"$work/pages-seen" || true
pages=$(tr '\n' ' ' <"$work/pages-seen")
(($(wc -l <"$work/pages-seen") == 60)) || fail "pacing: only $(wc -l <"$work/pages-seen") frames show a page: $pages"
(($(sort -u "$work/pages-seen" | wc -l) == 6)) || fail "pacing: not every page is shown: $pages"
# A busy machine may drop or delay a refresh now and then; most steps are one.
steps_of_one=$(awk 'NR > 1 && $1 == prev % 6 + 1 { n++ } { prev = $1 } END { print n + 0 }' "$work/pages-seen")
((steps_of_one >= 45)) || fail "pacing: only $steps_of_one of 59 refreshes show the next page: $pages"
pass "pacing: while drawing, $steps_of_one of 59 refreshes show the next page ($pages)"

echo "all passed"
