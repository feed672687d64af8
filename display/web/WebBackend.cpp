#include "display/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "display/PageOverlay.h"
#include "display/Palette.h"
#include "display/web/WebKeys.h"

namespace ornament {

namespace {

// How often a hidden page looks whether it is shown again. Browsers slow a
// hidden page's timers to about once a second anyway.
constexpr int kHiddenNapMs = 250;

// clang-format off
EM_JS(void, putScreenPixels, (const std::uint32_t* rgba), {
  const canvas = document.getElementById('screen');
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, canvas.width * canvas.height * 4);
  canvas.getContext('2d').putImageData(new ImageData(pixels, canvas.width, canvas.height), 0, 0);
});

// The text screen: black, its lines in rows of 8 pixels.
EM_JS(void, putTextScreen, (const char* const* lines, int count), {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  context.fillStyle = '#000';
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = '#aaa';
  context.font = '8px monospace';
  context.textBaseline = 'top';
  for (let row = 0; row < count; ++row)
    context.fillText(UTF8ToString(HEAP32[(lines >> 2) + row]), 0, row * 8);
});

EM_JS(bool, pageHidden, (), { return document.hidden; });

// Whether one of the page's buttons has the focus (Tab moved it there).
EM_JS(bool, buttonHasFocus, (), {
  return document.activeElement !== null && document.activeElement.tagName === 'BUTTON';
});

// Full screen is the page's: its whole document, with the picture centred.
EM_JS(void, toggleFullScreen, (), {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (document.documentElement.requestFullscreen)
    document.documentElement.requestFullscreen().catch(() => {});
});
// clang-format on

}  // namespace

std::uint32_t canvasPixelOf(std::uint8_t index) {
  const Rgb& colour = kPalette[index & 15];
  // Canvas pixels are bytes R, G, B, A: little-endian, A is the top byte.
  return 0xFF000000u | std::uint32_t(colour.b) << 16 | std::uint32_t(colour.g) << 8 | colour.r;
}

namespace {

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void* backend) {
  const WebKey key = translateWebKey(event->key, {bool(event->shiftKey), bool(event->ctrlKey),
                                                  bool(event->altKey), bool(event->metaKey)});
  // Between runs the keys are the page's: Tab moves the focus, Enter and
  // Space press the focused button.
  if (key.meaning == WebKeyMeaning::Key && !static_cast<WebBackend*>(backend)->running())
    return EM_FALSE;
  // During a run Enter and Space press the button that Tab went to, as its
  // own; the other keys stay the program's.
  const bool pressesButton = key.meaning == WebKeyMeaning::Key &&
                             (key.code == keys::kEnter || key.code == characterKey(' '));
  if (pressesButton && buttonHasFocus()) return EM_FALSE;
  if (key.meaning == WebKeyMeaning::Key)
    static_cast<WebBackend*>(backend)->keyTyped(key.code, event->repeat);
  // A held Alt+Enter repeats: toggle once per press.
  if (key.meaning == WebKeyMeaning::ToggleFullScreen && !event->repeat) toggleFullScreen();
  return key.keepFromBrowser;
}

EM_BOOL onAnimationFrame(double, void* backend) {
  static_cast<WebBackend*>(backend)->drawFrame();
  return EM_FALSE;  // one frame at a time: the next is asked for when needed
}

}  // namespace

WebBackend::WebBackend(int firstStillPage, int lastStillPage)
    : firstStillPage_(firstStillPage),
      lastStillPage_(lastStillPage),
      rgba_(std::size_t(kScreenWidthPx) * kScreenHeightPx),
      stillRgba_(rgba_.size()) {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKeyDown);
}

WebBackend::~WebBackend() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

void WebBackend::startRun() {
  arrived_.clear();
  seenRevision_.reset();
  still_.fill(0);
  running_ = true;
  heldFromBefore_ = true;
}

void WebBackend::keyTyped(KeyCode code, bool repeat) {
  // A browser repeats only the key pressed last: a fresh press ends the
  // repeats of any key held since before the run.
  if (!repeat) heldFromBefore_ = false;
  if (!heldFromBefore_) keyArrived(std::move(code));
}

void WebBackend::endRun() {
  graphics_ = nullptr;
  running_ = false;
}

void WebBackend::pressKey(std::string_view key) {
  const WebKey translated = translateWebKey(key, {});
  if (running_ && translated.meaning == WebKeyMeaning::Key) keyArrived(translated.code);
}

Page WebBackend::overlayStillPages(const Screen& screen) const {
  return overlayPages(screen, firstStillPage_, lastStillPage_);
}

const std::uint32_t* WebBackend::stillPixels() {
  const Page still = graphics_ ? overlayStillPages(*graphics_) : still_;
  std::transform(still.begin(), still.end(), stillRgba_.begin(), canvasPixelOf);
  return stillRgba_.data();
}

void WebBackend::show(const Screen& screen) {
  if (screen.revision() == seenRevision_) return;
  seenRevision_ = screen.revision();
  if (screen.mode() == ScreenMode::Graphics) {
    graphics_ = &screen;
  } else {
    // Kept by value: the program ends on the text screen, and the page shows
    // it and saves the still after the Display is gone.
    if (graphics_) still_ = overlayStillPages(screen);
    graphics_ = nullptr;
    textLines_ = screen.textLines();
  }
  pending_ = true;
  requestFrame();
}

void WebBackend::requestFrame() {
  if (frameRequested_) return;
  frameRequested_ = true;
  emscripten_request_animation_frame(onAnimationFrame, this);
}

void WebBackend::drawFrame() {
  frameRequested_ = false;
  if (!pending_) return;
  pending_ = false;
  if (graphics_) {
    const Page& page = graphics_->visiblePixels();
    std::transform(page.begin(), page.end(), rgba_.begin(), canvasPixelOf);
    putScreenPixels(rgba_.data());
    return;
  }
  std::vector<const char*> lines;
  for (const std::string& line : textLines_) lines.push_back(line.c_str());
  putTextScreen(lines.data(), int(lines.size()));
}

void WebBackend::collectKeys(KeyBuffer& keys) {
  moveArrivedKeys(keys);
}

void WebBackend::moveArrivedKeys(KeyBuffer& keys) {
  for (KeyCode& code : arrived_) keys.push(std::move(code));
  arrived_.clear();
}

Ticks WebBackend::now() {
  // performance.now(): monotonic, in milliseconds.
  return Ticks(std::floor(emscripten_get_now() * (kTicksPerSecond / 1000.0)));
}

void WebBackend::waitUntil(Ticks deadline, KeyBuffer& keys) {
  for (;;) {
    moveArrivedKeys(keys);
    // A hidden page sleeps: its time is dropped, not made up afterwards.
    if (pageHidden()) {
      emscripten_sleep(kHiddenNapMs);
      continue;
    }
    const Ticks remaining = deadline - now();
    if (remaining <= 0) return;
    emscripten_sleep(unsigned(std::ceil(remaining * (1000.0 / kTicksPerSecond))));
  }
}

}  // namespace ornament
