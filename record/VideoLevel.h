#pragma once

#include <algorithm>
#include <array>

namespace ornament {

// What a phone's or a browser's hardware decoder promises by an H.264 level
// (the standard's Table A-1): the macroblocks (16 x 16 pixels) it decodes a
// second, the most in one frame, and the most its picture buffer holds. A
// video's level is the lowest whose limits its size, rate and references
// fit. Many phones stop at 4.1: the references are chosen to fit its buffer,
// or, for a video whose size and rate alone need more, that level's.
struct VideoLevel {
  int idc;  // 41 for 4.1
  long long macroblocksPerSecond;
  int frameMacroblocks;
  int bufferMacroblocks;
};

inline constexpr std::array<VideoLevel, 16> kVideoLevels{{
    {10, 1485, 99, 396},
    {11, 3000, 396, 900},
    {12, 6000, 396, 2376},
    {13, 11880, 396, 2376},
    {20, 11880, 396, 2376},
    {21, 19800, 792, 4752},
    {22, 20250, 1620, 8100},
    {30, 40500, 1620, 8100},
    {31, 108000, 3600, 18000},
    {32, 216000, 5120, 20480},
    {40, 245760, 8192, 32768},
    {41, 245760, 8192, 32768},
    {42, 522240, 8704, 34816},
    {50, 589824, 22080, 110400},
    {51, 983040, 36864, 184320},
    {52, 2073600, 36864, 184320},
}};

inline constexpr int macroblocksOf(int width, int height) {
  return ((width + 15) / 16) * ((height + 15) / 16);
}

// The lowest level that a frame of that size at that rate needs, whatever
// its references; the highest known where none is enough.
inline constexpr VideoLevel levelFor(int width, int height, int framesPerSecond) {
  const int frame = macroblocksOf(width, height);
  for (const VideoLevel& level : kVideoLevels)
    if (frame <= level.frameMacroblocks &&
        static_cast<long long>(frame) * framesPerSecond <= level.macroblocksPerSecond)
      return level;
  return kVideoLevels.back();
}

inline constexpr VideoLevel kPhoneLevel = kVideoLevels[11];  // 4.1

// The most reference frames that keep such a video at level 4.1, or at the
// level its size and rate need where that is higher (and within H.264's 16).
inline constexpr int mostReferenceFramesFor(int width, int height, int framesPerSecond) {
  const VideoLevel needed = levelFor(width, height, framesPerSecond);
  const VideoLevel level = needed.idc > kPhoneLevel.idc ? needed : kPhoneLevel;
  return std::clamp(level.bufferMacroblocks / macroblocksOf(width, height), 1, 16);
}

}  // namespace ornament
