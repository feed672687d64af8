// What a window frame costs on SDL's software renderer (the one the window
// takes where OpenGL is only a software rasteriser, as under Xvfb): a new page
// converted and uploaded, scaled sharp into the 4:3 picture of a window and
// drawn, as the backend does for each page it presents. The window system's
// own part (the transfer of the finished pixels) is not in it.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>

#include "bench/DrawnPages.h"
#include "display/window/PageScaler.h"
#include "display/window/WindowLayout.h"

namespace {

using namespace ornament;

void SoftwareWindowFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    PageScaler scaler(renderer);
    const PictureLayout layout = layOutWindowPicture(width, height);
    std::size_t next = 0;
    for (auto _ : state) {
      scaler.upload(finishedPages()[next++ % 6]);
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      scaler.draw(layout);
      SDL_RenderPresent(renderer);
      benchmark::DoNotOptimize(surface->pixels);
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(SoftwareWindowFrame)->Args({960, 720})->Args({1200, 600})->Args({1920, 1080});

}  // namespace

BENCHMARK_MAIN();
