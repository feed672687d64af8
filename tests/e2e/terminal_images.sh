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
#   terminal_images.sh SECTION ORNAMENT-TERM ORNAMENT-RECORD EXACT-PICTURE SLOW-LINK
set -euo pipefail
(($# == 5)) || { echo "usage: $0 SECTION ORNAMENT-TERM ORNAMENT-RECORD EXACT-PICTURE SLOW-LINK" >&2; exit 2; }
section=$1 term_bin=$2 recorder=$3 exact_picture=$4 slow_link=$5

source "$(dirname "${BASH_SOURCE[0]}")/window_helpers.sh"
chmod 755 "$work"
export LC_ALL=C.UTF-8
unset TMUX STY

# The program's run inside the terminal: its errors and exit status in files.
inner="$work/inner.sh"
cat >"$inner" <<'INNER'
#!/bin/bash
"$1" "${@:4}" 2>"$2"
echo $? >"$3"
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
  *)
    fail "no section $section"
    ;;
esac
echo "ok: $section"
