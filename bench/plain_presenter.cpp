// plain-presenter: the reference for the window's CPU use. It shows the same
// six playback pages as ornament does, in a window of the same size, the
// plainest way SDL allows: each new page is uploaded as a 320 x 200 texture
// and the renderer stretches it to the 4:3 picture in one pass. Not
// installed; bench/measure_window_cpu.sh runs it beside ornament.
//
//   plain-presenter [WIDTH HEIGHT [PAGES-PER-SECOND]]
//
// By default ornament's initial window size, and 30 pages a second (its
// default playback speed); ornament's drawing shows 60 a second.

#include <SDL.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "base/WholeNumber.h"
#include "bench/DrawnPages.h"
#include "display/window/PagePixels.h"
#include "display/window/WindowLayout.h"

namespace {

using namespace ornament;

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) {
  stopRequested = 1;
}

// A whole number in [1, 100000], or 0.
int positive(const char* text) {
  return ornament::parseWholeNumber(text, 1, 100000).value_or(0);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kUsage = "usage: plain-presenter [WIDTH HEIGHT [PAGES-PER-SECOND]]";
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::printf("%s\nShows ornament's six playback pages in a plain SDL window.\n", kUsage);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("plain-presenter 1\n");
    return 0;
  }
  int width = 0, height = 0, pagesPerSecond = 30;
  if (argc >= 3) {
    width = positive(argv[1]);
    height = positive(argv[2]);
    if (argc == 4) pagesPerSecond = positive(argv[3]);
  }
  if ((argc != 1 && argc != 3 && argc != 4) || (argc >= 3 && (!width || !height)) ||
      !pagesPerSecond) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  // The pages as playback shows them after 10 s of drawing.
  const std::array<Page, 6> pages = playbackPagesAfter(10 * kTicksPerSecond);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "plain-presenter: %s\n", SDL_GetError());
    return 1;
  }
  if (!width) {
    SDL_Rect desktop{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &desktop);
    const int scale = initialWindowScale(desktop.w, desktop.h);
    width = 320 * scale;
    height = 240 * scale;
  }
  SDL_Window* window =
      SDL_CreateWindow("plain-presenter", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                       height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kScreenWidthPx, kScreenHeightPx)
               : nullptr;
  if (!texture) {
    std::fprintf(stderr, "plain-presenter: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(renderer, &info);
  std::printf("plain-presenter: renderer %s, %dx%d\n", info.name, width, height);
  std::fflush(stdout);

  const auto pagePeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / pagesPerSecond));
  auto next = std::chrono::steady_clock::now();
  for (int shown = 0; !stopRequested; ++shown) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) stopRequested = 1;
    void* pixels = nullptr;
    int pitch = 0;
    SDL_LockTexture(texture, nullptr, &pixels, &pitch);
    pageToArgb(pages[shown % 6], static_cast<std::uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(texture);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    const PictureLayout layout = layOutWindowPicture(outW, outH);
    const SDL_Rect picture{layout.xPx, layout.yPx, layout.widthPx, layout.heightPx};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &picture);
    SDL_RenderPresent(renderer);
    next += pagePeriod;
    std::this_thread::sleep_until(next);
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
