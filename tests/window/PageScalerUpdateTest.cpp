#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "display/window/PageScaler.h"

namespace ornament {
namespace {

// SDL's dummy video driver: windows whose pixels are plain memory, drawn by
// the software renderer as a window is where no GPU is at hand.
class DummyVideo : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

class Window {
 public:
  Window(int widthPx, int heightPx)
      : window_(SDL_CreateWindow("test", 0, 0, widthPx, heightPx, SDL_WINDOW_HIDDEN)),
        renderer_(window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr) {}
  ~Window() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }
  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }
  PictureLayout layout() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return layOutWindowPicture(w, h);
  }
  // The window's pixels as shown, 0xRRGGBB.
  std::vector<std::uint32_t> pixels() const {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    std::vector<std::uint32_t> result;
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < surface->w; ++x) result.push_back(row[x] & 0xFFFFFFu);
    }
    return result;
  }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
};

Page pageOfDots(std::mt19937& random, int dots) {
  Page page{};
  for (int i = 0; i < dots; ++i)
    page[random() % page.size()] = static_cast<std::uint8_t>(random() % kColourCount);
  return page;
}

void show(PageScaler& scaler, const Window& window, const Page& page) {
  scaler.upload(page);
  scaler.draw(window.layout());
  scaler.present();
}

// The window, drawn page after page (only what changed, each time), shows
// exactly what a window drawn once with the last page shows: the picture
// and the black around it, at sizes above and below the page's.
TEST_F(DummyVideo, AWindowDrawnPageAfterPageShowsExactlyTheLastPageDrawnWhole) {
  std::mt19937 random(17);
  for (auto [w, h] : {std::pair{1920, 1080}, {960, 720}, {600, 900}, {250, 190}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Window ours(w, h), fresh(w, h);
    ASSERT_TRUE(ours.renderer() && fresh.renderer()) << SDL_GetError();
    PageScaler scaler(ours.renderer());
    Page page{};
    for (int round = 0; round < 5; ++round) {
      page = pageOfDots(random, 3000);
      show(scaler, ours, page);
    }
    PageScaler once(fresh.renderer());
    show(once, fresh, page);
    EXPECT_EQ(ours.pixels(), fresh.pixels());
  }
}

// Pages shown again and again in turn, as playback shows them, have their
// changes of picture replayed rather than scaled; the window still shows
// exactly each page drawn whole: in turn, on a new page among them (the
// scaler must catch up with what was replayed), and on them again after
// more new pages than are kept.
TEST_F(DummyVideo, PagesShownInTurnShowExactlyAsEachDrawnWhole) {
  std::mt19937 random(11);
  std::vector<Page> cycle;
  Page page{};
  for (int i = 0; i < 3; ++i) cycle.push_back(page = pageOfDots(random, 2000));
  std::vector<Page> shown;
  for (int round = 0; round < 3; ++round) shown.insert(shown.end(), cycle.begin(), cycle.end());
  shown.push_back(pageOfDots(random, 2000));
  shown.insert(shown.end(), {cycle[1], cycle[2], cycle[1], cycle[2]});
  for (std::size_t i = 0; i < PictureReplay::kPagesKept + 1; ++i)
    shown.push_back(pageOfDots(random, 500));
  shown.insert(shown.end(), {cycle[0], cycle[1], cycle[0], cycle[1], cycle[2]});
  for (auto [w, h] : {std::pair{1280, 720}, {250, 190}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    Window ours(w, h), fresh(w, h);
    ASSERT_TRUE(ours.renderer() && fresh.renderer()) << SDL_GetError();
    PageScaler scaler(ours.renderer());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i));
      show(scaler, ours, shown[i]);
      PageScaler once(fresh.renderer());
      show(once, fresh, shown[i]);
      ASSERT_EQ(ours.pixels(), fresh.pixels());
    }
  }
}

// A window that gets new pixels (a new size, even the size it had) is drawn
// whole again.
TEST_F(DummyVideo, AResizedWindowIsDrawnWholeAgain) {
  std::mt19937 random(5);
  Window ours(960, 720), fresh(800, 600);
  ASSERT_TRUE(ours.renderer() && fresh.renderer()) << SDL_GetError();
  PageScaler scaler(ours.renderer());
  const Page page = pageOfDots(random, 5000);
  show(scaler, ours, page);
  // Between two draws: to another size and back, and to another size.
  for (auto sizes : {std::vector<std::pair<int, int>>{{640, 480}, {960, 720}}, {{800, 600}}}) {
    for (auto [w, h] : sizes) SDL_SetWindowSize(ours.window(), w, h);
    SDL_PumpEvents();
    scaler.targetsLost();  // as the window backend does when told of a new size
    show(scaler, ours, page);
  }
  PageScaler once(fresh.renderer());
  show(once, fresh, page);
  EXPECT_EQ(ours.pixels(), fresh.pixels());
}

}  // namespace
}  // namespace ornament
