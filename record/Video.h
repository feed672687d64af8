#pragma once

#include <memory>
#include <string>

#include "record/AtomicFile.h"
#include "record/Framing.h"
#include "record/Output.h"
#include "record/VideoModule.h"

namespace ornament {

// The whole run as an H.264 MP4 at 60 frames a second, frame k the screen at
// k/60 s, always in the screen's 4:3 shape, framed in another where asked.
//
// A page comes back every 6th frame while the ornament is drawn (the screen
// shows every 7th presentFrame of a 6-page cycle) and every 12th in playback
// at the start-up speed (six pages of two frames each): the encoder's
// references reach back 12 frames.
inline constexpr int kRepeatFrames = 12;

// A video's format for a look. Where its rows are not stretched, its pixels
// are to be shown 5/6 as wide as tall, so that a player shows the screen's
// 320 x 200 in the 4:3 of the monitor while each screen pixel covers whole
// 2 x 2 colour blocks: no colour bleeds into the black beside a dot.
inline VideoFormat videoFormatOf(const PageLook& look, int repeatFrames, int holdFrames = 1) {
  VideoFormat format{look.width(), look.height(), repeatFrames, holdFrames};
  if (!look.scale.aspect) format.pixelAcross = 5, format.pixelDown = 6;
  return format;
}
class Video : public Output {
 public:
  // Starts the file and the encoder; finish() leaves the file to the group to
  // put in place.
  static Result<std::unique_ptr<Output>> start(const std::string& path, PageLook look,
                                               CommitGroup& group);

  bool followsRun() const override { return true; }
  void show(Ticks at, const Page& picture, bool playback) override;
  Status finish(const RunEnd& end) override;

 private:
  Video(AtomicFile file, PageLook look, std::unique_ptr<VideoSink> encoder);
  void encode(const Page& picture);

  AtomicFile file_;
  PageLook look_;
  std::unique_ptr<VideoSink> encoder_;
  FixedRateFrames frames_{kVideoFrameTicks};
  // Converted once for a run of frames that show the same picture.
  Page lastPicture_{};
  Yuv420Image lastFrame_;
};

}  // namespace ornament
