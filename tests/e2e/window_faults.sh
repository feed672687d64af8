#!/usr/bin/env bash
# ornament's window under rough handling, on its own Xvfb with real events:
#
#   close   a close request (WM_DELETE_WINDOW) at random moments of the
#           drawing, of playback, of a long pause and of a Pause freeze ends
#           it with status 0; prints how long each end took
#   storms  resize storms down to tiny sizes and floods of thousands of keys
#           change nothing but the layout: the picture is still exact and Esc
#           still ends it with 0
#   xloss   the X server killed (SIGKILL, SIGTERM) while drawing, in playback,
#           in a long pause and in a Pause freeze: one line on standard error,
#           a non-zero status of the program's own, never a hang or a crash
#   xstop   the X server stopped (SIGSTOP) while drawing and in playback:
#           SIGTERM, SIGINT, SIGHUP and SIGQUIT still end the program with
#           128 + the signal; prints how long each end took
#
#   window_faults.sh SECTION ORNAMENT ORNAMENT-RECORD SEND-CLOSE PICTURE-CHECK
#
# The random moments come from ORNAMENT_E2E_SEED if set (the seed used is
# printed, to run a failure again).
set -euo pipefail
(($# == 5)) || { echo "usage: $0 close|storms|xloss|xstop ORNAMENT ORNAMENT-RECORD SEND-CLOSE PICTURE-CHECK" >&2; exit 2; }
section=$1 ornament=$2 recorder=$3 send_close=$4 picture_check=$5

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"

seed=${ORNAMENT_E2E_SEED:-$$}
RANDOM=$seed
echo "seed $seed"

# A random wait of $1 to $2 milliseconds.
random_sleep() {
  local ms=$(($1 + RANDOM % ($2 - $1 + 1)))
  sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
}

# Six left arrows, each read by a speed poll of its own, make every page stand
# for 23 x 64 countdown steps (2.1 s), after about as long again.
slow_down() { keys Left Left Left Left Left Left; }

# Brings the running program into phase $1 at a random moment of it.
enter_phase() {
  case $1 in
    drawing) random_sleep 0 2500 ;;
    playback)
      random_sleep 0 500
      keys Return
      random_sleep 0 1500
      ;;
    pause)
      random_sleep 0 500
      # Typed in one go: Enter is read first and starts playback, and the
      # arrows wait in the type-ahead for playback's speed polls.
      keys Return Left Left Left Left Left
      # Five: pages stand for 23 x 32 steps (1.07 s) after about as long
      # again; the moment falls inside those.
      random_sleep 1300 3000
      ;;
    frozen)
      random_sleep 0 1000
      ((RANDOM % 2)) && keys Return
      random_sleep 0 500
      keys Pause
      eventually 10 titled "$paused_title" || fail "frozen: the title says '$(window_title)'"
      random_sleep 0 1000
      ;;
  esac
}

# The median and the largest of the numbers on standard input.
median_and_max() {
  sort -n | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.1f ms, max %.1f ms over %d\n", m, v[NR], NR}'
}

close_requests() {
  local phases=(drawing playback pause frozen) i phase ms
  : >"$work/latencies"
  for ((i = 0; i < 20; i++)); do
    phase=${phases[i % 4]}
    start "close-$i"
    enter_phase "$phase"
    alive "$program" || fail "close-$i ($phase): ended before the close request"
    ms=$("$send_close" "$window" "$program") || fail "close-$i ($phase): did not end after the close request"
    expect_end "close-$i" 5
    echo "close request $i, $phase: ended after $ms ms"
    echo "$ms" >>"$work/latencies"
    rm -f "$work/err.close-$i" "$work/out.close-$i"
  done
  echo "from the close request to the end: $(median_and_max <"$work/latencies")"
}

# Where the 4:3 picture lies in a window of $1 x $2: X Y WIDTH HEIGHT.
picture_place() {
  local w=$1 h=$2 pw ph
  if ((w * 3 >= h * 4)); then
    ph=$h pw=$(((2 * h * 4 + 3) / 6))
    ((pw <= w)) || pw=$w
  else
    pw=$w ph=$(((2 * w * 3 + 4) / 8))
    ((ph <= h)) || ph=$h
  fi
  echo "$(((w - pw) / 2)) $(((h - ph) / 2)) $pw $ph"
}

# A storm of $1 resizes as fast as xdotool sends them, tiny sizes among them,
# ending at $2 x $3.
resize_storm() {
  local n=$1 i args=() tiny=(1 1 1 2 2 1 3 3 1 7 7 1 2 9 9 2 16 10 10 16 41 30)
  for ((i = 0; i < n; i++)); do
    if ((i % 3 == 0)); then
      local t=$((RANDOM % (${#tiny[@]} / 2) * 2))
      args+=(windowsize "$window" "${tiny[t]}" "${tiny[t + 1]}")
    else
      args+=(windowsize "$window" $((1 + RANDOM % 1279)) $((1 + RANDOM % 1023)))
    fi
  done
  xdotool "${args[@]}"
  # The tiny sizes held long enough to be drawn at.
  local size
  for size in 1x1 2x1 1x2 3x3 1x50 50x1; do
    resize "${size%x*}" "${size#*x}"
    sleep 0.05
  done
  resize "$2" "$3"
}

# $1 keys at random from the names that follow, typed as fast as xdotool can.
key_flood() {
  local n=$1 i names
  shift
  names=("$@")
  local flood=()
  for ((i = 0; i < n; i++)); do flood+=("${names[RANDOM % ${#names[@]}]}"); done
  keys "${flood[@]}"
}

# Letters (K and M among them, whose codes an arrow's second character
# shares), digits and keys that type nothing; never Esc, Enter or Pause, nor
# F11, which asks the window manager for full screen.
common_keys=(a b k m q x z K M A Q 1 5 9 0 space Tab BackSpace Up Down Home End Prior Next
  Insert Delete F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F12 Shift_L Control_R)

# Whether five shots in a row show at least four pictures: pages stand far
# shorter than a shot takes.
pictures_run_fast() {
  rm -f "$work/$1".*.ppm
  shots "$1" 5
  echo "5 shots show $(distinct "$1") pictures"
  (($(distinct "$1") >= 4))
}

right_then_fast() {
  keys Right
  pictures_run_fast "$1"
}

# Whether the window of $1 x $2 shows the exact picture where it belongs.
picture_exact() {
  # shellcheck disable=SC2046
  shows_picture "$3" $(picture_place "$1" "$2")
}

storms() {
  step "resize storms and key floods while drawing"
  start storms
  eventually 30 picture_exact 960 720 storms-before || fail "no picture at first"
  resize_storm 300 880 480
  alive "$program" || fail "the resize storm while drawing ended the program"
  eventually 30 picture_exact 880 480 storm-drawing || fail "the picture after a resize storm while drawing"
  # While drawing only Enter counts: the arrows both ways change nothing.
  local started=$SECONDS
  key_flood 3000 "${common_keys[@]}" Left Right
  echo "3000 keys typed in $((SECONDS - started)) s"
  alive "$program" || fail "the key flood while drawing ended the program"
  eventually 30 pictures_change flood-drawing || fail "the drawing does not go on after the key flood"
  eventually 30 picture_exact 880 480 flood-drawing || fail "the picture after the key flood while drawing"

  step "resize storms and key floods in playback"
  keys Return
  eventually 30 pictures_change storms-playback || fail "playback did not start"
  resize_storm 300 640 900
  alive "$program" || fail "the resize storm in playback ended the program"
  eventually 30 picture_exact 640 900 storm-playback || fail "the picture after a resize storm in playback"
  # Slowed down first, then flooded, half of the flood right arrows (their
  # speed has a bound, left arrows' pauses have none worth waiting for):
  # playback must get fast again, the arrows still acting. Which keys the
  # full type-ahead kept depends on how busy the machine is, so a right arrow
  # is typed before each look.
  slow_down
  eventually 60 pictures_stand storms-slow || fail "playback did not slow down"
  local rights=()
  for _ in "${common_keys[@]}"; do rights+=(Right); done
  key_flood 3000 "${common_keys[@]}" "${rights[@]}"
  alive "$program" || fail "the key flood in playback ended the program"
  eventually 120 right_then_fast flood-playback || fail "playback is not fast after the key flood"
  eventually 30 picture_exact 640 900 flood-playback || fail "the picture after the key flood in playback"

  step "Esc still ends it"
  # The type-ahead buffer may still be full of the flood: an Esc that found it
  # full was dropped, so one more is typed each second.
  local i
  for ((i = 0; i < 30; i++)); do
    keys Escape
    wait_exit "$program" 1 && break
  done
  ((i < 30)) || fail "Esc did not end the program after the floods"
  program=
  ((exit_status == 0)) || fail "after the floods Esc ended it with status $exit_status, not 0"
  [[ ! -s "$work/out.storms" && ! -s "$work/err.storms" ]] || fail "the storms and floods were not silent"
}

# Kills the X server with signal $1 in phase $2 of the program.
lose_x() {
  local signal=$1 phase=$2 name="xloss-$1-$2" display_number
  start_xvfb
  display_number=${DISPLAY#:}
  start "$name"
  enter_phase "$phase"
  alive "$program" || fail "$name: ended before the X server went"
  local killed_at=$EPOCHREALTIME
  kill "-$signal" "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=
  # What a killed server leaves behind.
  rm -f "/tmp/.X$display_number-lock" "/tmp/.X11-unix/X$display_number"
  wait_exit "$program" 20 || fail "$name: still running 20 s after the X server went"
  program=
  local err="$work/err.$name"
  # To within the 50 ms of wait_exit's polls.
  local ms=$(((${EPOCHREALTIME/./} - ${killed_at/./}) / 1000))
  echo "$name: status $exit_status after about $ms ms: $(cat "$err")"
  ((exit_status != 0)) || fail "$name: status 0 after losing the X server"
  ((exit_status < 128)) || fail "$name: killed by signal $((exit_status - 128))"
  (($(wc -l <"$err") == 1)) || fail "$name: not one line on standard error"
  ! grep -q $'\r' "$err" || fail "$name: a carriage return on standard error"
  grep -q '^ornament: ' "$err" || fail "$name: the message does not name ornament"
  [[ ! -s "$work/out.$name" ]] || fail "$name: wrote to standard output"
  rm -f "$err"
}

x_losses() {
  local signal phase
  for signal in KILL TERM; do
    for phase in drawing playback pause frozen; do
      lose_x "$signal" "$phase"
    done
  done
}

# Stops the X server (SIGSTOP, as a frozen remote display would be) in phase
# $2, then sends the program quit signal $1: it ends with the shell's status
# for it all the same, soon.
quit_on_stopped_x() {
  local signal=$1 phase=$2 name="xstop-$1-$2"
  start_xvfb
  start "$name"
  enter_phase "$phase"
  alive "$program" || fail "$name: ended before the X server stopped"
  kill -STOP "$xvfb"
  local signalled_at=$EPOCHREALTIME
  kill "-$signal" "$program"
  local ended=0
  wait_exit "$program" 20 && ended=1
  local ms=$(((${EPOCHREALTIME/./} - ${signalled_at/./}) / 1000))
  kill -CONT "$xvfb"
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=
  ((ended)) || fail "$name: still running 20 s after SIG$signal with the X server stopped"
  program=
  local want=$((128 + $(kill -l "$signal")))
  echo "$name: status $exit_status about $ms ms after the signal"
  ((exit_status == want)) || fail "$name: exit status $exit_status, not $want"
  [[ ! -s "$work/out.$name" ]] || fail "$name: wrote to standard output"
  echo "$ms" >>"$work/latencies"
}

x_stops() {
  local signal phase
  : >"$work/latencies"
  for signal in TERM INT HUP QUIT; do
    for phase in drawing playback; do
      quit_on_stopped_x "$signal" "$phase"
    done
  done
  echo "from the quit signal to the end, the X server stopped: $(median_and_max <"$work/latencies")"
}

case $section in
  close)
    start_xvfb
    close_requests
    ;;
  storms)
    start_xvfb
    record_pages
    storms
    ;;
  xloss) x_losses ;;
  xstop) x_stops ;;
  *) fail "no section '$section'" ;;
esac
echo "PASS"
