#!/usr/bin/env bash
# End-to-end test of ornament-term in terminals that draw images: the
# program asks the terminal what it draws, and the page's own pixels must be
# on the screen exactly, enlarged by whole numbers; every ending takes the
# image away. One terminal per section, each on a display server of its own:
#   xterm   xterm as a VT340 (sixel) on Xvfb
#   kitty   kitty (its graphics protocol) on Xvfb, OpenGL by Mesa's software rasteriser
#   foot    foot (sixel) on a headless sway
#   silent  a terminal that answers nothing, and tmux: braille, without delay
#
#   terminal_images.sh SECTION ORNAMENT-TERM ORNAMENT-RECORD EXACT-PICTURE SILENT-TERMINAL
set -euo pipefail
(($# == 5)) || { echo "usage: $0 SECTION ORNAMENT-TERM ORNAMENT-RECORD EXACT-PICTURE SILENT-TERMINAL" >&2; exit 2; }
section=$1 term_bin=$2 recorder=$3 exact_picture=$4 silent_terminal=$5

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"
chmod 755 "$work"
export LC_ALL=C.UTF-8
unset TMUX STY

# The program's run inside the terminal: its errors and exit status in
# files. The shell does job control, as a user's does: stopped by Ctrl+Z the
# program says so in a file, and goes on (fg) once the test makes another.
inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/bin/bash
set -m
# Where the terminal is still being laid out, the program waits for a word.
# (The test gives it within its own deadlines; this one only keeps a
# forsaken run from waiting for ever.)
await() { local i; for ((i = 0; i < 3000; i++)); do [[ -e $1 ]] && return; sleep 0.1; done; }
if [[ -n ${E2E_START_FILE:-} ]]; then await "$E2E_START_FILE"; fi
"$1" "${@:4}" 2>"$2"
status=$?
while ((status == 148)); do
  touch "$3.stopped"
  await "$3.go"
  rm -f "$3.stopped" "$3.go"
  fg >/dev/null
  status=$?
done
echo "$status" >"$3"
exec sleep 600
INNER
chmod 755 "$inner"
has_status() { [[ -s $work/status ]]; }

# Whether shot $1 (a PPM) shows one of the pages exactly, at whole-number
# scales of at least $2 across and down.
shows_page_exactly() {
  local found
  found=$("$exact_picture" "$1" "${pages[@]}") || return 1
  echo "$found"
  [[ $found =~ scale\ ([0-9]+)x([0-9]+) ]] && ((BASH_REMATCH[1] >= $2 && BASH_REMATCH[2] >= $2))
}
# Whether shot $1 has next to nothing lit: a cursor at most.
blank() {
  local lit
  lit=$(convert "$1" -threshold 10% -format '%[fx:int(mean*w*h)]' info:)
  echo "lit pixels: $lit"
  ((lit < 300))
}

# Playback, also slowed, must show the pages exactly; Esc must end the program
# with 0 and leave nothing of the picture. `shoot NAME` takes a PPM shot of
# the terminal, `press KEY...` types keys.
check_terminal() {
  local name=$1 least_scale=$2
  step "$name: the drawing shows as an image"
  eventually 60 shows_lit "$name" >/dev/null || fail "$name: nothing is drawn: $(cat "$work/err" 2>/dev/null)"
  # The pages are those of the finished drawing: playback, which follows it
  # by itself, must show them exactly, and so must it slowed down.
  step "$name: playback shows the pages exactly"
  eventually 150 shoot_and_compare "$name.play" "$least_scale" || {
    keep_shots
    fail "$name: no page shown exactly in playback"
  }
  step "$name: slower playback, the pages still exact"
  press Left Left Left
  eventually 30 shoot_and_compare "$name.slow" "$least_scale" || {
    keep_shots
    fail "$name: no page shown exactly in slowed playback"
  }
  # Ctrl+Z gives the terminal back, images gone; fg shows the pages again.
  step "$name: Ctrl+Z leaves no picture, fg brings it back"
  press ctrl+z
  stopped() { [[ -e $work/status.stopped ]]; }
  eventually 20 stopped >/dev/null || fail "$name: Ctrl+Z does not stop the program"
  eventually 20 shoot_blank "$name.stopped" >/dev/null || {
    keep_shots
    fail "$name: the picture stays after Ctrl+Z"
  }
  touch "$work/status.go"
  eventually 30 shoot_and_compare "$name.continued" "$least_scale" || {
    keep_shots
    fail "$name: no page shown exactly after fg"
  }
  step "$name: Esc ends the program, the picture gone"
  # Playback reads two keys a cycle and each acts on only some of them (Esc
  # on the first): Esc is pressed until one is read by the first.
  esc_ends() { press Escape && sleep 0.3 && has_status; }
  eventually 30 esc_ends >/dev/null || fail "$name: Esc does not end the program"
  [[ $(cat "$work/status") == 0 ]] || fail "$name: exit status $(cat "$work/status"): $(cat "$work/err")"
  [[ ! -s $work/err ]] || fail "$name: said $(cat "$work/err")"
  eventually 20 shoot_blank "$name.after" || { keep_shots; fail "$name: the picture stays after the end"; }
}
# The shots, for a person to look at, where E2E_KEEP names a folder.
keep_shots() { if [[ -n ${E2E_KEEP:-} ]]; then cp "$work"/*.ppm "$E2E_KEEP"/; fi; }
shows_lit() { shoot "$1.lit" && ! blank "$work/$1.lit.ppm"; }
shoot_and_compare() { shoot "$1" && shows_page_exactly "$work/$1.ppm" "$2"; }
shoot_blank() { shoot "$1" && blank "$work/$1.ppm"; }

x_terminal() {
  start_xvfb
  "$@" >"$work/terminal.log" 2>&1 &
  program=$!
  window=
  find_window() { window=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n1) && [[ -n $window ]]; }
  eventually 30 find_window >/dev/null || fail "no terminal window: $(cat "$work/terminal.log")"
  shoot() { import -window "$window" -depth 8 "$work/$1.ppm"; }
  # No window manager: the terminal is given the keyboard's focus itself.
  press() { xdotool windowfocus "$window" key --delay 50 "$@"; }
}

# What the program asks a terminal that may draw images.
questions=$'\e7\e_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\e\\\e[16t\e[c\e8\e[K'

step "recording the pages of a whole run"
record_pages

case $section in
  xterm)
    command -v xterm >/dev/null || fail "xterm is not installed"
    # A VT340 with the 256 colour registers of xterm's own, 120 x 45 cells of
    # 6 x 13: room for the page twice across and down.
    x_terminal xterm -ti vt340 -xrm 'XTerm*decTerminalID: vt340' -xrm 'XTerm*numColorRegisters: 256' \
      -bg black -fg grey -geometry 120x45+0+0 -e "$inner" "$term_bin" "$work/err" "$work/status"
    check_terminal xterm 2
    ;;
  kitty)
    command -v kitty >/dev/null || fail "kitty is not installed"
    x_terminal env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o background=#000000 \
      -o window_padding_width=0 -o remember_window_size=no -o initial_window_width=1000 \
      -o initial_window_height=700 -o cursor_blink_interval=0 \
      "$inner" "$term_bin" "$work/err" "$work/status"
    check_terminal kitty 2
    ;;
  foot)
    command -v foot >/dev/null || fail "foot is not installed"
    command -v sway >/dev/null || fail "sway is not installed"
    # sway refuses to run as root: it, foot and the program run as nobody,
    # writing into a folder of their own.
    mkdir -m 777 "$work/run" "$work/out"
    chmod 700 "$work/run"
    chown nobody:nogroup "$work/run"
    cp "$term_bin" "$inner" "$work/out/"
    chmod 755 "$work/out"/*
    printf 'output HEADLESS-1 resolution 1024x768 scale 1\ndefault_border none\nseat * hide_cursor 1\n' \
      >"$work/sway.config"
    chmod 644 "$work/sway.config"
    nobody=(setpriv --reuid nobody --regid nogroup --clear-groups env -i PATH=/usr/bin:/bin
            HOME="$work/out" XDG_RUNTIME_DIR="$work/run" LC_ALL=C.UTF-8)
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
      "${nobody[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
      sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
    compositor=$!
    keyboard=
    trap 'for p in $keyboard $compositor; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; cleanup' EXIT
    socket_up() { ls "$work/run"/wayland-* "$work/run"/sway-ipc.*.sock >/dev/null 2>&1; }
    eventually 30 socket_up >/dev/null || fail "sway did not start: $(cat "$work/sway.log")"
    client=("${nobody[@]}" WAYLAND_DISPLAY="$(basename "$(ls "$work/run"/wayland-? | head -n1)")"
            SWAYSOCK="$(ls "$work/run"/sway-ipc.*.sock)")
    eventually 30 "${client[@]}" swaymsg -t get_outputs >/dev/null || fail "sway does not answer"
    # A keyboard plugged in for the whole run, as on a real seat.
    "${client[@]}" wtype -k Shift_L -s 3600000 &
    keyboard=$!
    "${client[@]}" E2E_START_FILE="$work/out/start" foot -o colors.background=000000 \
      -o colors.foreground=bebebe \
      -o main.pad=0x0 -o cursor.blink=no \
      "$work/out/inner.sh" "$work/out/ornament-term" "$work/out/err" "$work/out/status" \
      >"$work/terminal.log" 2>&1 &
    program=$!
    shoot() {
      "${client[@]}" grim -t ppm "$work/out/$1.ppm"
      mv "$work/out/$1.ppm" "$work/$1.ppm"
    }
    press() {
      local key args=()
      for key in "$@"; do
        case $key in
          ctrl+*) args+=(-M ctrl -k "${key#ctrl+}" -m ctrl) ;;
          *) args+=(-k "$key") ;;
        esac
      done
      "${client[@]}" wtype "${args[@]}"
    }
    # The program starts once foot's window is in sway's tree: started while
    # sway was still laying the window out, its images were seen to land rows
    # too high in about half of the runs.
    foot_laid_out() { "${client[@]}" swaymsg -t get_tree | grep -F '"app_id": "foot"' >/dev/null; }
    eventually 30 foot_laid_out >/dev/null || fail "foot's window never shows"
    touch "$work/out/start"
    ln -s out/status "$work/status"
    ln -s out/err "$work/err"
    ln -s out/status.stopped "$work/status.stopped"
    ln -s out/status.go "$work/status.go"
    check_terminal foot 2
    ;;
  silent)
    # Braille at once where nothing answers: the questions go out first,
    # then, within a generous deadline, braille cells, and never an image.
    step "a terminal that answers nothing: braille"
    "$silent_terminal" "$work/silent.out" env TERM=xterm-256color "$term_bin" 2>"$work/err" &
    program=$!
    started=$SECONDS
    shows_braille() { LC_ALL=C grep -a $'\xe2[\xa0-\xa3]' "$work/silent.out" >/dev/null; }
    eventually 20 shows_braille >/dev/null || fail "no braille from a silent terminal"
    echo "braille after $((SECONDS - started)) s"
    [[ $(head -c ${#questions} "$work/silent.out") == "$questions" ]] ||
      fail "the terminal was not asked first"
    ! LC_ALL=C grep -a -e $'\eP' -e $'\e_Ga=' "$work/silent.out" >/dev/null || fail "an image went to a silent terminal"
    kill -TERM "$program"
    wait_exit "$program" 30 || fail "SIGTERM did not end the program"
    program=
    ((exit_status == 143)) || fail "SIGTERM: status $exit_status, not 143"
    [[ $(tail -c 40 "$work/silent.out") == *$'\e[?1049l'* ]] || fail "the terminal was not given back"

    # Inside tmux, which passes no images on by default, nothing is asked.
    step "tmux: braille, nothing left on the screen"
    socket="ornament-images-$$-$RANDOM"
    tm() { tmux -L "$socket" -f /dev/null "$@"; }
    trap 'tm kill-server 2>/dev/null || true; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"; cleanup' EXIT
    tm new-session -d -x 100 -y 40 "$inner" "$term_bin" "$work/err" "$work/status"
    tm_braille() { tm capture-pane -p | LC_ALL=C grep $'\xe2[\xa0-\xa3]' >/dev/null; }
    eventually 30 tm_braille >/dev/null || fail "tmux: no braille"
    tm send-keys Enter
    tm_ends() { tm send-keys Escape && sleep 0.3 && has_status; }
    eventually 30 tm_ends >/dev/null || fail "tmux: Esc does not end the program"
    [[ $(cat "$work/status") == 0 ]] || fail "tmux: exit status $(cat "$work/status")"
    [[ -z $(tm capture-pane -p | tr -d ' \n') ]] || fail "tmux: left on the screen: $(tm capture-pane -p)"
    ;;
  *)
    fail "no section $section"
    ;;
esac
echo "ok: $section"
