#include "record/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "record/VideoLevel.h"

namespace ornament {

namespace {

constexpr int kFramesPerSecond = 60;

// Frame threads gain little once each has fewer than about six macroblock
// rows of its own to work ahead on; six are enough for 720 rows in about the
// time of the recording itself, and keep its memory near 130 MB.
constexpr int kMostThreads = 6;
constexpr int kRowsPerThread = 6;

int encoderThreads(int height) {
  const int macroblockRows = (height + 15) / 16;
  return std::clamp(macroblockRows / kRowsPerThread, 1, kMostThreads);
}

// No B-frames: with them the repeating pages cost far more, not less. No
// look-ahead, macroblock tree or adaptive quantisation: each would spend
// fewer bits on the frames that later ones copy, and hold frames in memory.
// More colour precision than brightness, so that small dots keep theirs.
//
// Where every picture is held for several frames and its cycle is longer
// than the references reach, the copies are B-frames in a fixed pattern,
// which nothing refers to: the references then keep only each picture's
// first frame and reach back the whole cycle.
std::string x264Parameters(const VideoFormat& format) {
  // Beyond this many a phone's decoder of the level that the size and rate
  // need would not hold them.
  const int reach = std::min(kMostReferenceFrames,
                             mostReferenceFramesFor(format.width, format.height, kFramesPerSecond));
  std::string frames = "bframes=0:ref=" + std::to_string(std::clamp(format.repeatFrames, 1, reach));
  const int hold = format.holdFrames;
  if (hold > 1 && format.repeatFrames > reach && format.repeatFrames % hold == 0 &&
      format.repeatFrames / hold <= reach)
    frames = "bframes=" + std::to_string(hold - 1) +
             ":b-adapt=0:b-pyramid=none:ref=" + std::to_string(format.repeatFrames / hold);
  return frames +
         ":qp=20:mbtree=0:aq-mode=0:rc-lookahead=0:sync-lookahead=0:lookahead-threads=1"
         ":sliced-threads=0:scenecut=0:chroma-qp-offset=-6";
}

std::string describe(int status) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(status, text, sizeof text);
  return text;
}

// Whether the process's memory is limited (ulimit -v, or -d): libx264 then
// reports a failed allocation only as an error of an external library.
bool memoryLimited() {
  struct rlimit limit {};
  for (int resource : {RLIMIT_AS, RLIMIT_DATA})
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  return false;
}

bool outOfMemory(int status) {
  return status == AVERROR(ENOMEM) || (status == AVERROR_EXTERNAL && memoryLimited());
}

void writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= std::size_t(n);
  }
}

}  // namespace

// libx264 writes a failed allocation to standard error itself, past FFmpeg's
// logging: while the encoder works, what it writes there is held, and passed
// on afterwards unless the failure it told of is reported in one line here.
class VideoEncoder::HeldChatter {
 public:
  explicit HeldChatter(VideoEncoder& encoder) : encoder_(encoder) {
    if (encoder_.chatter_ < 0) return;
    std::fflush(stderr);
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0) dup2(encoder_.chatter_, STDERR_FILENO);
  }
  ~HeldChatter() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    const off_t size = lseek(encoder_.chatter_, 0, SEEK_CUR);
    if (size > 0 && !encoder_.outOfMemory_) {
      std::string said(std::size_t(size), '\0');
      if (pread(encoder_.chatter_, said.data(), said.size(), 0) == ssize_t(said.size()))
        writeAll(STDERR_FILENO, said.data(), said.size());
    }
    if (size > 0 && ftruncate(encoder_.chatter_, 0) == 0) lseek(encoder_.chatter_, 0, SEEK_SET);
  }
  HeldChatter(const HeldChatter&) = delete;
  HeldChatter& operator=(const HeldChatter&) = delete;

 private:
  VideoEncoder& encoder_;
  int saved_ = -1;
};

VideoEncoder::VideoEncoder(const std::string& path, const VideoFormat& format)
    : chatter_(memfd_create("ornament-video-chatter", MFD_CLOEXEC)) {
  HeldChatter held(*this);
  const int width = format.width, height = format.height;
  // The libraries would print their own chatter; failures are reported here.
  av_log_set_level(AV_LOG_QUIET);
  const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
  if (!h264) {
    error_ = "this FFmpeg has no libx264 encoder";
    return;
  }
  int status = avformat_alloc_output_context2(&format_, nullptr, "mp4", nullptr);
  if (status < 0) {
    fail("MP4 output", status);
    return;
  }
  stream_ = avformat_new_stream(format_, nullptr);
  codec_ = avcodec_alloc_context3(h264);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!stream_ || !codec_ || !frame_ || !packet_) {
    error_ = "out of memory";
    return;
  }
  codec_->width = width;
  codec_->height = height;
  codec_->pix_fmt = AV_PIX_FMT_YUV420P;
  codec_->time_base = {1, kFramesPerSecond};
  codec_->framerate = {kFramesPerSecond, 1};
  codec_->sample_aspect_ratio = {format.pixelAcross, format.pixelDown};
  codec_->gop_size = 10 * kFramesPerSecond;  // a key frame every 10 s, for seeking
  codec_->color_range = AVCOL_RANGE_MPEG;
  codec_->colorspace = AVCOL_SPC_BT709;
  codec_->color_primaries = AVCOL_PRI_BT709;
  codec_->color_trc = AVCOL_TRC_BT709;
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  codec_->thread_count = encoderThreads(height);
  // Flat colours and sharp edges: tuned for animation.
  av_opt_set(codec_->priv_data, "preset", "superfast", 0);
  av_opt_set(codec_->priv_data, "tune", "animation", 0);
  av_opt_set(codec_->priv_data, "x264-params", x264Parameters(format).c_str(), 0);
  if ((status = avcodec_open2(codec_, h264, nullptr)) < 0) {
    fail("libx264", status);
    return;
  }
  if ((status = avcodec_parameters_from_context(stream_->codecpar, codec_)) < 0) {
    fail("H.264 stream", status);
    return;
  }
  stream_->time_base = codec_->time_base;
  stream_->sample_aspect_ratio = codec_->sample_aspect_ratio;
  stream_->avg_frame_rate = codec_->framerate;
  // "file:" so that a colon in the name is not taken for a protocol. The
  // muxer reads the file back by this name to move its index to the front.
  av_freep(&format_->url);
  format_->url = av_strdup(("file:" + path).c_str());
  if ((status = avio_open(&format_->pb, format_->url, AVIO_FLAG_WRITE)) < 0) {
    fail(path, status);
    return;
  }
  AVDictionary* options = nullptr;
  av_dict_set(&options, "movflags", "+faststart", 0);
  status = avformat_write_header(format_, &options);
  av_dict_free(&options);
  if (status < 0) {
    fail("MP4 header", status);
    return;
  }
  headerWritten_ = true;
  frame_->format = AV_PIX_FMT_YUV420P;
  frame_->width = width;
  frame_->height = height;
  if ((status = av_frame_get_buffer(frame_, 0)) < 0) fail("frame", status);
}

VideoEncoder::~VideoEncoder() {
  {
    HeldChatter held(*this);
    if (format_ && format_->pb) avio_closep(&format_->pb);
    avformat_free_context(format_);
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
  }
  if (chatter_ >= 0) close(chatter_);
}

bool VideoEncoder::fail(const std::string& what, int status) {
  if (!error_.empty()) return false;
  outOfMemory_ = outOfMemory(status);
  error_ = outOfMemory_ ? "out of memory: the video encoder needs more than this process may have "
                          "(ulimit -v)"
                        : what + ": " + describe(status);
  return false;
}

bool VideoEncoder::drain() {
  for (;;) {
    int status = avcodec_receive_packet(codec_, packet_);
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return fail("H.264 encoding", status);
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    status = av_interleaved_write_frame(format_, packet_);
    if (status < 0) return fail("MP4 writing", status);
  }
}

bool VideoEncoder::add(const Yuv420Image& picture) {
  if (!error_.empty()) return false;
  HeldChatter held(*this);
  int status = av_frame_make_writable(frame_);
  if (status < 0) return fail("frame", status);
  const std::uint8_t* planes[3] = {picture.y.data(), picture.u.data(), picture.v.data()};
  for (int plane = 0; plane < 3; ++plane) {
    const int rowBytes = plane == 0 ? picture.width : picture.width / 2;
    const int rows = plane == 0 ? picture.height : picture.height / 2;
    for (int row = 0; row < rows; ++row)
      std::memcpy(frame_->data[plane] + std::ptrdiff_t(row) * frame_->linesize[plane],
                  planes[plane] + std::ptrdiff_t(row) * rowBytes, std::size_t(rowBytes));
  }
  frame_->pts = next_++;
  if ((status = avcodec_send_frame(codec_, frame_)) < 0) return fail("H.264 encoding", status);
  return drain();
}

bool VideoEncoder::finish() {
  if (!error_.empty()) return false;
  HeldChatter held(*this);
  int status = avcodec_send_frame(codec_, nullptr);
  if (status < 0) return fail("H.264 encoding", status);
  if (!drain()) return false;
  if ((status = av_write_trailer(format_)) < 0) return fail("MP4 trailer", status);
  if ((status = avio_closep(&format_->pb)) < 0) return fail("MP4 writing", status);
  return true;
}

}  // namespace ornament
