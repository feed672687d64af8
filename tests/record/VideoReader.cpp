/*
 * Decodes a file's video stream through libavformat and libavcodec in a single pass, gathering the
 * stream's facts, its packet sizes and each frame's time and type. The overload with callbacks
 * does the work: it sends the decoder one packet at a time and drains the frames that come out
 * before reading the next. The overload with a set wraps it and stores the frames it is handed.
 * Frames are converted to RGB only when asked for.
 */
#include "tests/record/VideoReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>

namespace ornament::testing {

namespace {

// Reads the planes as 8-bit 4:2:0: one u and one v sample serve a 2 x 2 block, without
// interpolation. Luma 235 with neutral chroma gives 1.164384 * 219, which rounds to 255, full
// white.
RgbFrame toRgb(const AVFrame* frame) {
  RgbFrame rgb{frame->width, frame->height, {}};
  rgb.pixels.resize(std::size_t(frame->width) * frame->height);
  for (int y = 0; y < frame->height; ++y)
    for (int x = 0; x < frame->width; ++x) {
      // Rows step by linesize, not width, since FFmpeg may pad each row.
      const double luma = frame->data[0][y * frame->linesize[0] + x] - 16.0;
      const double u = frame->data[1][(y / 2) * frame->linesize[1] + x / 2] - 128.0;
      const double v = frame->data[2][(y / 2) * frame->linesize[2] + x / 2] - 128.0;
      const auto channel = [](double value) {
        return int(std::lround(std::fmin(255, std::fmax(0, value))));
      };
      rgb.pixels[std::size_t(y) * frame->width + x] = {
          channel(1.164384 * luma + 1.792741 * v),
          channel(1.164384 * luma - 0.213249 * u - 0.532909 * v),
          channel(1.164384 * luma + 2.112402 * u)};
    }
  return rgb;
}

}  // namespace

std::optional<DecodedVideo> readVideo(const std::string& path, const std::set<int>& keep) {
  std::map<int, RgbFrame> kept;
  auto video = readVideo(
      path, [&](int number) { return keep.count(number) > 0; },
      [&](int number, const RgbFrame& frame) { kept[number] = frame; });
  if (video) video->kept = std::move(kept);
  return video;
}

std::optional<DecodedVideo> readVideo(const std::string& path,
                                      const std::function<bool(int)>& wanted,
                                      const std::function<void(int, const RgbFrame&)>& seen) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  DecodedVideo video;
  const AVCodec* codec = nullptr;
  // Both failures end as a negative index, so one branch below closes the input. The search also
  // sets codec to the stream's decoder.
  const int index = avformat_find_stream_info(format, nullptr) < 0
                        ? -1
                        : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0 || !codec) {
    avformat_close_input(&format);
    return std::nullopt;
  }
  AVStream* stream = format->streams[index];
  video.container = format->iformat->name;
  video.codec = codec->name;
  video.rateNumerator = stream->avg_frame_rate.num;
  video.rateDenominator = stream->avg_frame_rate.den;
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, stream->codecpar);
  avcodec_open2(decoder, codec, nullptr);
  video.width = decoder->width;
  video.height = decoder->height;
  // The container's pixel shape, as players take it.
  const AVRational shape = av_guess_sample_aspect_ratio(format, stream, nullptr);
  if (shape.num > 0 && shape.den > 0) video.pixelAspect = {shape.num, shape.den};
  const char* pixelFormat = av_get_pix_fmt_name(decoder->pix_fmt);
  video.pixelFormat = pixelFormat ? pixelFormat : "";
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // One packet may yield no frame or several, so this takes frames until the decoder wants more
  // input or has ended.
  const auto receive = [&] {
    while (avcodec_receive_frame(decoder, frame) == 0) {
      // Turns stream ticks into frame numbers: at 60 frames a second and a time base of 1/15360, a
      // pts of 512 becomes 2.
      video.presentationTimes.push_back(
          av_rescale_q(frame->pts, stream->time_base, av_inv_q(stream->avg_frame_rate)));
      video.pictureTypes += av_get_picture_type_char(frame->pict_type);
      if (wanted(video.frameCount)) seen(video.frameCount, toRgb(frame));
      ++video.frameCount;
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index) {
      // Counted before decoding, so a packet the decoder refuses still has its size listed.
      video.packetBytes.push_back(packet->size);
      if (avcodec_send_packet(decoder, packet) == 0) receive();
    }
    av_packet_unref(packet);
  }
  // A null packet starts the flush; without it the frames the decoder still holds back would be
  // lost.
  avcodec_send_packet(decoder, nullptr);
  receive();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return video;
}

}  // namespace ornament::testing
