# Shared by the end-to-end tests of ornament's window (sourced, not run): its
# own Xvfb, the program started and waited for, screenshots checked against
# the pages of a finished run, and keys typed with xdotool.
#
# The sourcing script sets `ornament`, `recorder` and `picture_check` first,
# and runs with `set -euo pipefail`.

# shellcheck source=e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

xvfb=
program=
wm=
stop_window_processes() {
  # The program first, then its X server once it has let go of it.
  if [[ -n "$program" ]]; then kill -KILL "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; fi
  if [[ -n "$wm" ]]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
  if [[ -n "$xvfb" ]]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
}
at_exit stop_window_processes

# What the programs said, beside a failure.
failure_details() {
  local f
  for f in "$work"/err.*; do [[ -s "$f" ]] && { echo "$f:"; cat "$f"; }; done
  return 0
}

# Waits up to $2 seconds for process $1 to end; its exit status goes to
# $exit_status. (Not in a subshell: only this shell can wait for its child.)
wait_exit() {
  local pid=$1 limit=$2 i
  exit_status=0
  for ((i = 0; i < limit * 20; i++)); do
    if ! alive "$pid"; then
      wait "$pid" || exit_status=$?
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# Whether Xvfb's display number is whole in file $1: the digits and then the
# newline, which it writes apart.
number_written() { [[ -s $1 && -z $(tail -c1 "$1") ]]; }

# An X server of our own, on a free display number; DISPLAY names it. It
# does not reset when its last client leaves: while it did, the next program
# or xdotool could not connect. Its screens are Xvfb's -screen arguments,
# by default one of 1280 x 1024 at depth 24.
start_xvfb() {
  local screens=("$@")
  ((${#screens[@]})) || screens=(-screen 0 1280x1024x24)
  rm -f "$work/display"
  Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 300); do number_written "$work/display" && break; sleep 0.1; done
  number_written "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_RENDER_DRIVER
}

# The finished ornament's pages, to know where its dots lie: $pages.
record_pages() {
  local p
  "$recorder" --pages "$work/pages"
  pages=()
  for p in 1 2 3 4 5 6; do
    convert "$work/pages/page$p.png" -depth 8 "$work/pages/page$p.ppm"
    pages+=("$work/pages/page$p.ppm")
  done
}

# The window's title: the program's name and its keys in brief.
title="ornament — Enter: play, then end · ←/→: slower/faster · Esc: quit"
paused_title="ornament — paused: any key goes on"
window_title() { xdotool getwindowname "$window"; }
titled() { [[ "$(window_title)" == "$1" ]]; }

# start NAME [ARGUMENT...]: $program and its $window.
start() {
  local name=$1
  shift
  # As a person starts it: a script's background job has SIGINT and SIGQUIT
  # ignored, and the program rightly keeps what its parent ignored.
  env --default-signal=INT,QUIT "$ornament" "$@" >"$work/out.$name" 2>"$work/err.$name" &
  program=$!
  set -- "$name"
  window=$(timeout 15 xdotool search --sync --onlyvisible --name '^ornament ' | head -n1) ||
    fail "$1: no window appeared"
  timeout 5 xdotool windowfocus --sync "$window" || fail "$1: cannot focus the window"
  # In the corner, so that even a large window lies wholly on the screen.
  xdotool windowmove --sync "$window" 0 0
}

# Expects the program "$1" to end with status $3 (default 0) within $2 seconds.
expect_end() {
  local want=${3:-0}
  wait_exit "$program" "$2" || fail "$1: still running after $2 s"
  program=
  ((exit_status == want)) || fail "$1: exit status $exit_status, not $want"
  [[ ! -s "$work/out.$1" ]] || fail "$1: wrote to standard output: $(cat "$work/out.$1")"
}

shot() { import -window "$window" -depth 8 "$work/$1.ppm"; }

geometry() { xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}'; }
has_geometry() { [[ "$(geometry)" == "$1" ]]; }


# Whether a shot named $1 shows the ornament at X Y WIDTH HEIGHT ($2..$5).
shows_picture() {
  shot "$1"
  "$picture_check" "$work/$1.ppm" "$2" "$3" "$4" "$5" "${pages[@]}"
}

# The picture's place in a drawable of $1 x $2, as the window lays it out:
# "X Y WIDTH HEIGHT" of the largest 4:3 rectangle, centred.
picture_place() {
  local w=$1 h=$2 pw ph
  if ((w * 3 >= h * 4)); then
    ph=$h pw=$(((2 * h * 4 + 3) / 6))
    ((pw > w)) && pw=$w
  else
    pw=$w ph=$(((2 * w * 3 + 4) / 8))
    ((ph > h)) && ph=$h
  fi
  echo "$(((w - pw) / 2)) $(((h - ph) / 2)) $pw $ph"
}

# Resizes the window and waits until it has that size.
resize() {
  xdotool windowsize "$window" "$1" "$2"
  for _ in $(seq 300); do [[ "$(geometry)" == "$1x$2" ]] && break; sleep 0.1; done
  [[ "$(geometry)" == "$1x$2" ]] || fail "the window did not take the size $1x$2"
}

# Takes $2 shots about 100 ms apart, named $1.0 ...
shots() {
  local i
  for ((i = 0; i < $2; i++)); do
    shot "$1.$i"
    sleep 0.1
  done
}

# How many of the shots $1.* differ from the one before.
differing_pairs() {
  local i differ=0
  for ((i = 1; i < $2; i++)); do
    cmp -s "$work/$1.$((i - 1)).ppm" "$work/$1.$i.ppm" || differ=$((differ + 1))
  done
  echo "$differ"
}

# How many different pictures the shots $1.* show.
distinct() { md5sum "$work/$1".*.ppm | awk '{print $1}' | sort -u | wc -l; }

# Whether four shots in a row show at least two pictures: playback runs.
pictures_change() {
  rm -f "$work/$1".*.ppm
  shots "$1" 4
  (($(distinct "$1") >= 2))
}

# Whether five shots 100 ms apart show at most one change: the pauses are long.
pictures_stand() {
  local differ
  rm -f "$work/$1".*.ppm
  shots "$1" 5
  differ=$(differing_pairs "$1" 5)
  echo "$differ of 4 shots 100 ms apart differ from the one before"
  ((differ <= 1))
}

# Several keys at once, as a quick burst: in playback each waits for the poll
# that acts on it, one a cycle.
keys() { xdotool key --delay 0 "$@"; }
