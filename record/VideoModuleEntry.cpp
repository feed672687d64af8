// The video module's entry point: the encoder, built with FFmpeg's libraries.
#include "record/VideoEncoder.h"

extern "C" __attribute__((visibility("default"))) ornament::VideoSink* ornament_open_video_sink_4(
    const char* path, int width, int height, int repeatFrames, int holdFrames, int pixelAcross,
    int pixelDown) {
  return new ornament::VideoEncoder(
      path, {width, height, repeatFrames, holdFrames, pixelAcross, pixelDown});
}
