#!/usr/bin/python3
"""Judges a recorded video as a player decodes it, with FFmpeg's own tools.

    decoded_video.py VIDEO FRAMES PICTURE

VIDEO is an MP4, FRAMES the recorder's --frames folder of the same run at
--scale 1 (the 320 x 200 screens, one a frame), PICTURE where the screen is
in the video: WIDTHxHEIGHT+LEFT+TOP. The ideal frame is the screen enlarged
by FFmpeg's nearest neighbour to WIDTH x HEIGHT, on black at LEFT, TOP.
Prints one line of key=value: ffprobe's level, size, pixel shape, frame
count; FFmpeg's ssim filter in rgb24 against the ideal frames (the mean and
the worst frame); and the fringe: of the pixels black in the ideal frame,
the share that decode at 64 or more in any channel (every 5th frame).
"""
import json
import re
import subprocess
import sys

import numpy

FRINGE_LEVEL = 64
FRINGE_EVERY = 5


def probe(video):
    out = subprocess.run(
        ['ffprobe', '-v', 'error', '-select_streams', 'v:0', '-count_packets', '-show_entries',
         'stream=codec_name,profile,level,width,height,sample_aspect_ratio,pix_fmt,'
         'avg_frame_rate,nb_read_packets', '-of', 'json', video],
        check=True, capture_output=True, text=True).stdout
    return json.loads(out)['streams'][0]


def ideal_filter(picture, width, height):
    w, h, left, top = picture
    return (f'scale={w}:{h}:flags=neighbor,pad={width}:{height}:{left}:{top}:black,'
            'format=rgb24')


def ssim(video, frames, picture, width, height):
    graph = (f'[0:v]format=rgb24[decoded];[1:v]{ideal_filter(picture, width, height)}[ideal];'
             '[decoded][ideal]ssim=stats_file=-')
    out = subprocess.run(
        ['ffmpeg', '-v', 'error', '-nostdin', '-i', video, '-framerate', '60', '-i',
         f'{frames}/%05d.png', '-lavfi', graph, '-f', 'null', '-'],
        check=True, capture_output=True, text=True).stdout
    scores = [float(value) for value in re.findall(r'All:([0-9.]+)', out)]
    return scores


def rgb_frames(arguments, width, height):
    process = subprocess.Popen(['ffmpeg', '-v', 'error', '-nostdin', *arguments, '-f', 'rawvideo',
                                '-pix_fmt', 'rgb24', '-'], stdout=subprocess.PIPE)
    size = width * height * 3
    while True:
        data = process.stdout.read(size)
        if len(data) < size:
            break
        yield numpy.frombuffer(data, numpy.uint8).reshape(height, width, 3)
    process.wait()


def fringe(video, frames, picture, width, height):
    pick = f'select=not(mod(n\\,{FRINGE_EVERY}))'
    decoded = rgb_frames(['-i', video, '-vf', f'{pick},format=rgb24', '-fps_mode', 'passthrough'],
                         width, height)
    ideal = rgb_frames(['-framerate', '60', '-i', f'{frames}/%05d.png', '-vf',
                        f'{pick},{ideal_filter(picture, width, height)}', '-fps_mode',
                        'passthrough'], width, height)
    black = bright = compared = 0
    for got, want in zip(decoded, ideal):
        is_black = ~want.any(axis=2)
        black += int(is_black.sum())
        bright += int((is_black & (got.max(axis=2) >= FRINGE_LEVEL)).sum())
        compared += 1
    return bright / black, compared


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    video, frames, where = sys.argv[1:]
    match = re.fullmatch(r'(\d+)x(\d+)\+(\d+)\+(\d+)', where)
    if not match:
        sys.exit(f'decoded_video.py: not WIDTHxHEIGHT+LEFT+TOP: {where}')
    picture = tuple(int(part) for part in match.groups())
    stream = probe(video)
    width, height = stream['width'], stream['height']
    scores = ssim(video, frames, picture, width, height)
    share, compared = fringe(video, frames, picture, width, height)
    print(f"level={stream['level']} size={width}x{height} "
          f"pixel={stream.get('sample_aspect_ratio', '1:1')} profile={stream['profile']} "
          f"pix_fmt={stream['pix_fmt']} rate={stream['avg_frame_rate']} "
          f"frames={stream['nb_read_packets']} ssim_frames={len(scores)} "
          f"ssim_mean={sum(scores) / len(scores):.4f} ssim_worst={min(scores):.4f} "
          f"fringe={100 * share:.3f}% fringe_frames={compared}")


main()
