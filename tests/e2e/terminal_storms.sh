#!/usr/bin/env bash
# ornament-term in tmux under storms of what a terminal program meets:
#
# - SIGINT, SIGTERM, SIGHUP and SIGQUIT, each at random moments of the drawing
#   and of playback: the program exits (no death by the signal, no core) with
#   130, 143, 129 and 131, and the terminal is as before: stty -g, the
#   alternate screen left, the cursor visible, the keypad back, and a command
#   typed into the shell runs.
# - SIGTSTP then SIGCONT at such moments: stopped, the terminal is the shell's;
#   continued, the picture and the program's modes come back, keys work, Esc
#   ends it with 0.
# - 100 changes of size in a row through tmux, down to 1 x 1, each one
#   reaching the terminal, then 400 more as fast as they can be set, while
#   drawing and in playback: at a normal size the picture comes back, and Esc
#   still ends it with 0.
# - Some 37,000 random bytes, keys and fragments of escape sequences typed in
#   playback: memory stays flat, and Esc after them ends playback with 0.
#
# The moments, sizes and bytes are random: the seed is printed, and
# ORNAMENT_STORM_SEED=N replays a run. ORNAMENT_STORM_MOMENTS sets how many
# moments each signal gets in each phase (2).
#
# Usage: terminal_storms.sh ORNAMENT_TERM ORNAMENT_RECORD
set -euo pipefail

term_bin=$(realpath "$1")
record_bin=$(realpath "$2")
# shellcheck source=terminal_lib.sh
source "$(dirname "$0")/terminal_lib.sh"

seed=${ORNAMENT_STORM_SEED:-$((RANDOM * 32768 + RANDOM))}
moments=${ORNAMENT_STORM_MOMENTS:-2}
echo "seed: $seed (ORNAMENT_STORM_SEED=$seed replays this run)"
RANDOM=$seed

# random_time MAX: a random time below MAX ms into $time, in seconds for
# sleep. (Not printed from a $(...): a subshell draws other numbers.)
random_time() {
  local ms=$((RANDOM % $1))
  printf -v time '%d.%03d' $((ms / 1000)) $((ms % 1000))
}

process_state() { awk '{ print $3 }' "/proc/$1/stat"; }
is_stopped() { [[ $(process_state "$1") == T ]]; }
tty_size_is() { [[ $(stty -F "$1" size) == "$2" ]]; }

# to_playback NAME: Enter, once the drawing shows both colours, so that the
# pages played back do too; playback then cycles them.
to_playback() {
  eventually 30 check_picture "$1" 0 1 100 38 94 91 || fail "$1: no picture while drawing"
  tm send-keys -t "$1" Enter
  eventually 30 cycles_pages "$1" || fail "$1: Enter did not start playback"
}

# signal_run NAME SIGNAL PHASE DELAY: SIGNAL, DELAY seconds into PHASE
# (drawing: from the program's start; playback: once it cycles).
signal_run() {
  local name=$1 signal=$2 phase=$3 delay=$4 pid tty
  start_run "$name" 100 40 ""
  [[ $phase == drawing ]] || to_playback "$name"
  pid=$(program_pid "$name") || fail "$name: no ornament-term process"
  pane_modes "$name" >"$work/$name.running"
  sleep "$delay"
  kill "-$signal" "$pid"
  case $signal in
    INT) check_ending "$name" 130 exit ;;
    TERM) check_ending "$name" 143 exit ;;
    HUP) check_ending "$name" 129 exit ;;
    QUIT) check_ending "$name" 131 exit ;;
    TSTP)
      eventually 10 is_stopped "$pid" || fail "$name: SIGTSTP did not stop it"
      eventually 10 alternate_off "$name" || fail "$name: stopped, but the alternate screen is still on"
      [[ $(pane_modes "$name") == "$(cat "$work/$name.modes")" ]] ||
        fail "$name: stopped, but the pane modes are '$(pane_modes "$name")'"
      tty=$(pane_format "$name" '#{pane_tty}')
      [[ $(stty -F "$tty" -g) == "$(cat "$work/$name.before")" ]] || fail "$name: stopped, but stty -g differs"
      kill -CONT "$pid"
      eventually 10 alternate_on "$name" || fail "$name: continued, but the alternate screen is not back"
      eventually 10 has_braille "$name" || fail "$name: continued, but the picture is not back"
      [[ $(pane_modes "$name") == "$(cat "$work/$name.running")" ]] ||
        fail "$name: continued, the pane modes are '$(pane_modes "$name")', not '$(cat "$work/$name.running")'"
      [[ $phase == playback ]] || to_playback "$name"
      eventually 30 cycles_pages "$name" || fail "$name: continued, but playback does not cycle"
      tm send-keys -t "$name" Escape
      check_ending "$name" 0 exit
      ;;
  esac
  shell_answers "$name"
  pass "$name: $signal $delay s into the $phase"
}

# resize_burst NAME PHASE: the phase's sizes ("columns rows", one a line) one
# after another through tmux, each waited for until the terminal has it; then
# more, set on the terminal directly, faster than the program draws; then
# 100 x 40.
resize_burst() {
  local name=$1 phase=$2 pid tty started columns rows
  start_run "$name" 100 40 ""
  started=$SECONDS
  [[ $phase == drawing ]] || to_playback "$name"
  pid=$(program_pid "$name") || fail "$name: no ornament-term process"
  tty=$(pane_format "$name" '#{pane_tty}')
  while read -r columns rows; do
    tm resize-window -t "$name" -x "$columns" -y "$rows"
    eventually 10 tty_size_is "$tty" "$rows $columns" || fail "$name: the terminal never became $columns x $rows"
  done <"$work/sizes-$phase"
  while read -r columns rows; do
    stty -F "$tty" cols "$columns" rows "$rows"
  done <"$work/fast-sizes-$phase"
  [[ ! -e $work/$name.status ]] || fail "$name: ended in the resizes: $(cat "$work/$name.how")"
  kill -0 "$pid" || fail "$name: gone after the resizes"
  tm resize-window -t "$name" -x 100 -y 40
  eventually 10 tty_size_is "$tty" "40 100" || fail "$name: the terminal never became 100 x 40"
  eventually 30 check_picture "$name" 0 1 100 38 94 91 || fail "$name: back at 100 x 40, the picture is not"
  # Still drawing (it lasts 40 s), Enter starts playback.
  if [[ $phase == drawing ]] && ((SECONDS - started < 36)); then
    tm send-keys -t "$name" Enter
    eventually 30 cycles_pages "$name" || fail "$name: after the resizes, Enter did not start playback"
  fi
  # Typed in the drawing's last seconds, Esc waits for playback's first read.
  tm send-keys -t "$name" Escape
  eventually 60 exists "$work/$name.status" || fail "$name: Esc did not end it"
  check_ending "$name" 0 exit
  shell_answers "$name"
  pass "$name: $(cat "$work/sizes-$phase" "$work/fast-sizes-$phase" | wc -l) sizes down to 1 x 1 in the $phase, then the picture at 100 x 40"
}

# key_flood NAME BATCHES: the batches typed in playback; memory after the
# first tenth and at the end.
key_flood() {
  local name=$1 pid kind rest n=0 typed rss_first hwm_first rss_last hwm_last
  start_run "$name" 100 40 ""
  to_playback "$name"
  pid=$(program_pid "$name") || fail "$name: no ornament-term process"
  perl "$(dirname "$0")/key_flood.pl" "$seed" "$2" >"$work/$name.flood"
  while read -r kind rest; do
    if [[ $kind == H ]]; then
      # shellcheck disable=SC2086 # one argument a byte
      tm send-keys -t "$name" -H $rest
    else
      tm send-keys -t "$name" -l "$rest"
    fi
    if ((++n == $2 / 10)); then
      eventually 30 input_taken "$name" || fail "$name: the first tenth of the flood was not read"
      rss_first=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$pid/status")
      hwm_first=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$pid/status")
    fi
  done <"$work/$name.flood"
  eventually 30 input_taken "$name" || fail "$name: the flood was not read"
  [[ ! -e $work/$name.status ]] || fail "$name: ended in the flood: $(cat "$work/$name.how")"
  rss_last=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$pid/status")
  hwm_last=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$pid/status")
  typed=$(perl -ne 'if (s/^H //) { $n += split } elsif (s/^L //) { chomp; $n += length } END { print $n }' \
    "$work/$name.flood")
  echo "measured: $name: $typed bytes typed in $2 batches;" \
    "VmRSS $rss_first kB after a tenth, $rss_last kB at the end; VmHWM $hwm_first kB, $hwm_last kB"
  local slack=${ORNAMENT_FLOOD_SLACK_KB:-1024}
  ((rss_last <= rss_first + slack && hwm_last <= hwm_first + slack)) ||
    fail "$name: memory grew in the flood: VmRSS $rss_first -> $rss_last kB, VmHWM $hwm_first -> $hwm_last kB"
  eventually 30 cycles_pages "$name" || fail "$name: playback does not cycle after the flood"
  # The last keys typed fill the type-ahead buffer (15 keys), which playback
  # empties in well under a second; an Esc typed into a full one is lost, so
  # one more is typed each second.
  local tries
  for ((tries = 0; tries < 30; tries++)); do
    tm send-keys -t "$name" Escape
    eventually 1 exists "$work/$name.status" && break
  done
  check_ending "$name" 0 exit
  shell_answers "$name"
  pass "$name: Esc ends playback after the flood"
}

# ---- the plan, all drawn from the seed -----------------------------------
for phase in drawing playback; do
  sizes="$work/sizes-$phase"
  last=""
  for _ in $(seq 1 100); do
    while :; do
      if ((RANDOM % 2)); then
        size="$((1 + RANDOM % 12)) $((1 + RANDOM % 6))"
      else
        size="$((1 + RANDOM % 200)) $((1 + RANDOM % 60))"
      fi
      [[ $size == "$last" || $size == "100 40" ]] || break
    done
    echo "$size"
    last=$size
  done >"$sizes"
  grep -qx '1 1' "$sizes" || sed -i '50s/.*/1 1/' "$sizes"
  for _ in $(seq 1 400); do
    echo "$((1 + RANDOM % 200)) $((1 + RANDOM % 60))"
  done >"$work/fast-sizes-$phase"
done
signals=(INT TERM HUP QUIT TSTP)
declare -A delays
for phase in drawing playback; do
  for m in $(seq 1 "$moments"); do
    for signal in "${signals[@]}"; do
      # The drawing's first 3 s, from the very start; playback's first 2 s.
      if [[ $phase == drawing ]]; then random_time 3000; else random_time 2000; fi
      delays[$phase-$m-$signal]=$time
    done
  done
done

# ---- the runs, several at a time ---------------------------------------------
# Each runs in a subshell of its own, its output kept until it ends.
declare -A running
spawn() {
  local name=$1
  shift
  ("$@") >"$work/$name.log" 2>&1 &
  running[$!]=$name
}
failed=0
reap() {
  local pid
  for pid in "$@"; do
    if ! wait "$pid"; then failed=1; fi
    cat "$work/${running[$pid]}.log"
    unset "running[$pid]"
  done
}

spawn resize-drawing resize_burst resize-drawing drawing
spawn resize-playback resize_burst resize-playback playback
spawn flood key_flood flood 250
long_runs=("${!running[@]}")

for phase in drawing playback; do
  for m in $(seq 1 "$moments"); do
    group=()
    for signal in "${signals[@]}"; do
      name="${signal,,}-$phase-$m"
      spawn "$name" signal_run "$name" "$signal" "$phase" "${delays[$phase-$m-$signal]}"
      group+=("$!")
    done
    reap "${group[@]}"
  done
done
reap "${long_runs[@]}"

((failed == 0)) || fail "some runs failed (seed $seed)"
echo "all passed"
