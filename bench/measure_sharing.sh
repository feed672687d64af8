#!/usr/bin/env bash
# Measures what a person sharing the ornament gets from each of the
# recorder's outputs, beside the yardstick: the recorder as it was at commit
# 357679f, before the video was encoded for this picture. For each output:
# its size, the wall time and peak memory of the run that writes it, and for
# the videos their SSIM in RGB against frames of their own size
# (build/bench/video-ssim; `--frames --scale 3 --aspect` for the yardstick's
# 960 x 720, `--scale 4` for our 1280 x 800): the whole run's, and for the loop video the 10 s
# of playback from the moment the drawing ends (40.264285714 s), whose frames
# are the loop's. The outputs the yardstick lacks are measured for ours
# alone. Fails when the default video is over 8 MB or
# under 0.90 SSIM, when its run takes over 150 MB in proportion to the
# frame of 960 x 720, at the default scale or at --scale 8, or when its bytes change with the
# number of cores it may use.
#
#   bench/measure_sharing.sh
#
# build/ must be built with the tests. The yardstick is exported from git and
# built once, in build/yardstick-357679f/.
set -euo pipefail
cd "$(dirname "$0")/.."
yardstick_commit=357679f
ours=build/apps/ornament-record
ssim=build/bench/video-ssim

source bench/yardstick.sh
yardstick=$(built_yardstick "$yardstick_commit" ornament-record ornament_video)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$ours" --frames "$work/reference" --scale 3 --aspect
"$ours" --frames "$work/reference4" --scale 4

# Runs a recorder writing one output to $work/NAME; prints its size in
# bytes, wall seconds and peak memory in kB, and sets $output.
measure() {
  local recorder=$1 name=$2 option=$3
  shift 3
  output=$work/$name
  rm -rf "$output"
  local figures
  figures=$(/usr/bin/time -f '%e %M' "$recorder" "$option" "$output" "$@" 2>&1 >/dev/null |
    tail -n1)
  echo "$(du -sb "$output" | cut -f1) $figures"
}

video_ssim() { "$ssim" "$1" "$2" | awk '{ print $6 }'; }

printf '%-28s %28s   %28s\n' output "yardstick: bytes s kB" "ours: bytes s kB"
row() {
  local label=$1
  shift
  local yard ours_figures
  yard=$(measure "$yardstick" yard-"$@")
  ours_figures=$(measure "$ours" ours-"$@")
  printf '%-28s %28s   %28s\n' "$label" "$yard" "$ours_figures"
}
row "--gif" loop.gif --gif
row "--still" still.png --still
row "--gif-run" growth.gif --gif-run
row "--frames" frames --frames
row "--video --scale 1" video1.mp4 --video --scale 1
row "--video --scale 8 --until 5s" video8.mp4 --video --scale 8 --until 5s
ours_only() {
  local label=$1
  shift
  printf '%-28s %28s   %28s\n' "$label" "-" "$(measure "$ours" ours-"$@")"
}
ours_only "--webp" loop.webp --webp
ours_only "--webp --scale 2 --aspect" loop2.webp --webp --scale 2 --aspect
row "--gif --scale 2 --aspect" loop2.gif --gif --scale 2 --aspect
ours_only "--video --frame 16:9" video169.mp4 --video --frame 16:9
ours_only "--video --frame 9:16" video916.mp4 --video --frame 9:16
ours_only "--loop-video" loop.mp4 --loop-video
ours_only "--loop-video --frame 16:9" loop169.mp4 --loop-video --frame 16:9
drawn=40.264285714s
"$ours" --frames "$work/loop-reference" --scale 4 --from "$drawn" --until 50.264285714s
echo "--loop-video SSIM (RGB)       $("$ssim" "$work/ours-loop.mp4" "$work/loop-reference")"
peak8=$(measure "$ours" peak8.mp4 --video --scale 8 --until 5s | awk '{ print $3 }')

yard=$(measure "$yardstick" yard.mp4 --video)
ours_video=$(measure "$ours" ours.mp4 --video)
printf '%-28s %28s   %28s\n' "--video" "$yard" "$ours_video"
yard_ssim=$(video_ssim "$work/yard.mp4" "$work/reference")
ours_ssim=$(video_ssim "$work/ours.mp4" "$work/reference4")
printf '%-28s %28s   %28s\n' "--video SSIM (RGB)" "$yard_ssim" "$ours_ssim"

# The same bytes whatever the number of cores.
"$ours" --video "$work/one-core.mp4" --until 5s &&
  taskset -c 0 "$ours" --video "$work/one-core-only.mp4" --until 5s
same=yes
cmp -s "$work/one-core.mp4" "$work/one-core-only.mp4" || same=no
echo "same bytes on one core and on all: $same"

read -r bytes _ peak <<<"$ours_video"
awk -v bytes="$bytes" -v peak="$peak" -v peak8="$peak8" -v ssim="$ours_ssim" -v same="$same" '
  BEGIN {
    limit = 150000 * (1280 * 800) / (960 * 720)
    limit8 = 150000 * (2560 * 1600) / (960 * 720)
    bad = bytes > 8e6 || ssim < 0.90 || peak > limit || peak8 > limit8 || same != "yes"
    if (bad) print "measure_sharing: over a limit: 8 MB, SSIM 0.90, " int(limit) " kB, " int(limit8) " kB at scale 8, one core"
    exit bad
  }'
