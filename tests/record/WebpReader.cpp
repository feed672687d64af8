/*
 * Loads a WebP file into memory and turns it into plain frames that can be compared pixel by
 * pixel. readWebp gives the same bytes to the animation decoder, which composes the canvases, and
 * through allLossless to a demuxer, because a composed canvas no longer tells how its frame was
 * stored. Both point into the byte vector, which has to outlive them.
 */
#include "tests/record/WebpReader.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace ornament::testing {

namespace {

// Whether every frame of the file is stored lossless (VP8L).
bool allLossless(const WebPData& data) {
  WebPDemuxer* demux = WebPDemux(&data);
  if (!demux) return false;
  bool lossless = true;
  WebPIterator frame;
  // Frames count from 1 here; 0 would ask for the last one.
  if (WebPDemuxGetFrame(demux, 1, &frame)) {
    do {
      WebPBitstreamFeatures features;
      lossless =
          lossless &&
          WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &features) == VP8_STATUS_OK &&
          features.format == 2;
    } while (WebPDemuxNextFrame(&frame));
    WebPDemuxReleaseIterator(&frame);
  }
  WebPDemuxDelete(demux);
  return lossless;
}

}  // namespace

std::optional<DecodedWebp> readWebp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives no bytes, and the decoder then refuses them below.
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  if (!decoder) return std::nullopt;
  WebPAnimInfo info;
  WebPAnimDecoderGetInfo(decoder, &info);
  DecodedWebp webp{
      int(info.canvas_width), int(info.canvas_height), int(info.loop_count), allLossless(data), {}};
  const std::size_t pixels = std::size_t(webp.width) * webp.height;
  while (WebPAnimDecoderHasMoreFrames(decoder)) {
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder, &canvas, &timestamp)) {
      WebPAnimDecoderDelete(decoder);
      return std::nullopt;
    }
    WebpFrame frame{std::vector<std::array<std::uint8_t, 4>>(pixels), timestamp};
    // The decoder owns canvas and reuses it for the next frame, so the pixels are copied out.
    std::memcpy(frame.canvas.data(), canvas, pixels * 4);
    webp.frames.push_back(std::move(frame));
  }
  WebPAnimDecoderDelete(decoder);
  return webp;
}

}  // namespace ornament::testing
