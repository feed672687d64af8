#!/usr/bin/env bash
# Measures what the window costs on Wayland at an output scale of 2 beside
# scale 1, under a headless sway of its own (software rendering, as nobody,
# since sway refuses root): the renderer ornament picks by itself (SDL's
# software renderer where OpenGL is a software rasteriser; at scale 2 it
# draws at the logical size and the compositor doubles it), and OpenGL
# (SDL_RENDER_DRIVER=opengles2), which draws the real pixels. A figure is
# ornament's user plus system time over 10 s of the drawing, from
# /proc/PID/stat, in % of one core; llvmpipe runs in the program's own
# thread (LP_NUM_THREADS=0), so that its helper threads do not spin on a
# busy machine. Prints one line per case; fails only when a run fails.
#
#   bench/measure_wayland_hidpi.sh [PHYSICAL_SIZE]  (default 800x600; build/ must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-800x600}
work=$(mktemp -d)
sway=
cleanup() {
  if [[ -n $sway ]]; then kill "$sway" 2>/dev/null || true; wait "$sway" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir "$work/run"
cp build/apps/ornament "$work/ornament"
chown nobody:nogroup "$work/run"
chmod 700 "$work/run"
printf 'default_border none\n' >"$work/config"
chmod 644 "$work/config"
nobody=(setpriv --reuid nobody --regid nogroup --clear-groups env -i PATH=/usr/bin:/bin
        HOME="$work" XDG_RUNTIME_DIR="$work/run")
"${nobody[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$work/config" >"$work/sway.log" 2>&1 &
sway=$!
for _ in $(seq 100); do ls "$work/run"/sway-ipc.*.sock >/dev/null 2>&1 && break; sleep 0.1; done
client=("${nobody[@]}" WAYLAND_DISPLAY=wayland-1 SWAYSOCK="$(ls "$work/run"/sway-ipc.*.sock)")
width=${size%x*} height=${size#*x}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
measure() {  # SCALE [RENDER_DRIVER]
  local scale=$1 driver=${2:-} pid before after
  "${client[@]}" swaymsg output HEADLESS-1 resolution "$((width))x$((height))" scale "$scale" >/dev/null
  "${client[@]}" LP_NUM_THREADS=0 ${driver:+SDL_RENDER_DRIVER=$driver} "$work/ornament" \
    >/dev/null 2>"$work/err" &
  pid=$!
  sleep 3
  before=$(ticks "$pid")
  sleep 10
  after=$(ticks "$pid")
  kill -TERM "$pid"
  wait "$pid" || true
  printf 'output %s at scale %s, %-26s %3d %% of a core\n' "$size" "$scale" \
    "${driver:-its own choice}:" "$(((after - before) * 100 / $(getconf CLK_TCK) / 10))"
}
measure 1
measure 2
measure 2 opengles2
measure 1 opengles2
