// What a window frame costs on SDL's software renderer (the one the window
// takes where OpenGL is only a software rasteriser, as under Xvfb): a new page
// taken, scaled sharp into the 4:3 picture of a window and shown, as the
// backend does for each page it presents, here in a window of SDL's dummy
// driver, whose pixels are plain memory. The pages are those of playback,
// in turn. The window system's own part (the transfer of the finished
// pixels) is not in it.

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
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    return;
  }
  {
    PageScaler scaler(renderer);
    const PictureLayout layout = layOutWindowPicture(width, height);
    std::size_t next = 0;
    for (auto _ : state) {
      scaler.upload(finishedPages()[next++ % 6]);
      scaler.draw(layout);
      scaler.present();
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
}
BENCHMARK(SoftwareWindowFrame)->Args({960, 720})->Args({1200, 600})->Args({1920, 1080});

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  finishedPages();  // made before any is timed
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
