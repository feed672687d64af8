#!/usr/bin/env bash
# The recorder's videos as phones and players take them, judged by FFmpeg's
# own tools (decoded_video.py): ffprobe's level (4.1 or lower for every
# size up to a feed's) and size; the fringe of the default video and of the
# 16:9 and 9:16 ones (of the pixels black in the ideal frame, at most 0.5 %
# decode at 64 or more in a channel); the default video's SSIM in rgb24
# against the ideal frames (the 320 x 200 screens enlarged by nearest
# neighbour: a mean of 0.95, no frame under 0.92), and at most 8 MB.
#
#   videos_decoded.sh ORNAMENT_RECORD
set -euo pipefail
recorder=$(realpath "$1")
measure=$(dirname "$(realpath "$0")")/decoded_video.py
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The value of key $2 in the line $1 of key=value words.
field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }

# The level of video $1, in tenths (41 for 4.1), and its size.
probe() {
  ffprobe -v error -select_streams v:0 -show_entries stream=level,width,height \
    -of default=noprint_wrappers=1 "$1" | tr '\n' ' '
}

"$recorder" --video "$work/whole.mp4" --frames "$work/screens"
figures=$(/usr/bin/python3 "$measure" "$work/whole.mp4" "$work/screens" 1280x800+0+0)
bytes=$(stat -c %s "$work/whole.mp4")
echo "the default video: $bytes bytes, $figures"
[[ "$(field "$figures" size)" == 1280x800 && "$(field "$figures" pixel)" == 5:6 ]] ||
  fail "not 1280 x 800 shown 4:3"
(($(field "$figures" level) <= 41)) || fail "level over 4.1"
((bytes <= 8000000)) || fail "over 8 MB"
(($(field "$figures" frames) == 2430 && $(field "$figures" ssim_frames) == 2430)) ||
  fail "not every frame compared"
awk -v f="$(field "$figures" fringe)" 'BEGIN { exit !(f + 0 <= 0.5) }' || fail "fringes"
awk -v m="$(field "$figures" ssim_mean)" -v w="$(field "$figures" ssim_worst)" \
  'BEGIN { exit !(m >= 0.95 && w >= 0.92) }' || fail "SSIM under 0.95 or a frame under 0.92"

# The feeds' shapes, in square pixels, where a block can hold a dot and its
# black neighbours: the black stays black there too (a second of a grown
# ornament).
"$recorder" --from 20s --until 21s --frames "$work/later"
for shape in 16:9 9:16; do
  "$recorder" --from 20s --until 21s --video "$work/later-$shape.mp4" --frame "$shape"
  where=$(case $shape in 16:9) echo 960x720+160+0 ;; 9:16) echo 640x480+40+400 ;; esac)
  figures=$(/usr/bin/python3 "$measure" "$work/later-$shape.mp4" "$work/later" "$where")
  echo "$shape at 20 s: $figures"
  awk -v f="$(field "$figures" fringe)" 'BEGIN { exit !(f + 0 <= 0.5) }' || fail "$shape: fringes"
done

# Each shape a feed wants, and the loop: level 4.1 or lower at its size.
for shape in 4:3 16:9 1:1 9:16 loop; do
  if [[ $shape == loop ]]; then
    "$recorder" --loop-video "$work/$shape.mp4"
    want="1280 800"
  else
    "$recorder" --until 1s --video "$work/$shape.mp4" --frame "$shape"
    want=$(case $shape in 4:3) echo 960 720 ;; 16:9) echo 1280 720 ;; 1:1) echo 960 960 ;;
      9:16) echo 720 1280 ;; esac)
  fi
  probed=$(probe "$work/$shape.mp4")
  echo "$shape: $probed"
  level=$(sed -n 's/.*level=\([0-9]*\).*/\1/p' <<<"$probed")
  size=$(sed -n 's/.*width=\([0-9]*\) height=\([0-9]*\).*/\1 \2/p' <<<"$probed")
  [[ "$size" == "$want" ]] || fail "$shape: $size, not $want"
  ((level <= 41)) || fail "$shape: level $level"
done
echo "ok: every video at level 4.1 or lower, the default one clean and close to the ideal"
