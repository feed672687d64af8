#pragma once

namespace ornament {

// The pages the ornament's dots are spread over while it is drawn, and which
// playback shows in turn on page 0, in this order.
inline constexpr int kFirstPlaybackPage = 1;
inline constexpr int kLastPlaybackPage = 6;
inline constexpr int kPlaybackPageCount = kLastPlaybackPage - kFirstPlaybackPage + 1;

}  // namespace ornament
