#include "display/window/WindowBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "display/QuitSignals.h"
#include "display/window/ForeignWindow.h"
#include "display/window/PageScaler.h"
#include "display/window/PauseClock.h"
#include "display/window/PresentPacer.h"
#include "display/window/SdlKeys.h"
#include "display/window/SoftwareGl.h"
#include "display/window/VideoDriver.h"
#include "display/window/WindowLayout.h"
#include "display/window/X11Window.h"
#include "display/window/XErrors.h"
#include "display/window/XEventWatch.h"
#include "display/window/XServerProbe.h"

namespace ornament {

namespace {

// The longest single sleep: a quit signal wakes a sleep at once (see
// QuitSignals); this only bounds how late one would be heard if it did not.
constexpr int kLongestSleepMs = 250;

// The keys in brief, for a first-time user; nothing on the picture changes.
constexpr const char* kTitle =
    "ornament \u2014 Enter: play, then end \u00b7 \u2190/\u2192: slower/faster \u00b7 Esc: quit";
constexpr const char* kPausedTitle = "ornament \u2014 paused: any key goes on";

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

PresentPacer::Time sinceEpoch(HostClock::time_point t) {
  return t.time_since_epoch();
}

class WindowBackend final : public Backend {
 public:
  explicit WindowBackend(const WindowOptions& options) : options_(options) {}
  ~WindowBackend() override;
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  Status open();
  Status startSdl();
  Status createWindow();
  Status createRendering();
  void takeInput();

  void show(const Screen& screen) override;
  void collectKeys(KeyBuffer& keys) override;
  Ticks now() override { return clock_.now(HostClock::now()); }
  void waitUntil(Ticks deadline, KeyBuffer& keys) override;
  std::optional<int> quitRequested() override;

 private:
  bool foreign() const { return options_.foreignWindow.has_value(); }
  bool givesKeys() const { return !foreign() && !options_.endOnInput; }
  // Whether another client destroyed the X window (its owner, or ours by
  // force): the program then ends as after a close.
  bool windowGone() const { return destroyed_ || windowLost(); }
  void setTitle(const char* title);
  // Whether an event is the sign of life that ends an idle daemon's saver.
  bool signOfLife(const SDL_Event& event);
  bool createRenderer(Uint32 flags);
  void readRefreshRate();
  // Events are handled as they come; typed keys go straight into `keys`.
  void handleEvents(KeyBuffer& keys);
  void handle(const SDL_Event& event, KeyBuffer& keys);
  void sleepUntil(HostClock::time_point wake, KeyBuffer& keys);
  void presentIfDue();
  void presentNow();
  void present();
  void toggleFullScreen();
  // Holds everything, the program's clock included, until a key other than
  // Pause or a shift key is pressed, or a quit is asked for.
  void freeze(KeyBuffer& keys);

  bool sdlStarted_ = false;
  // Installed once SDL runs, removed before it stops: it wakes the event
  // wait with an SDL event.
  std::optional<QuitSignals> signals_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  int maxTextureWidthPx_ = 0, maxTextureHeightPx_ = 0;
  std::optional<PageScaler> scaler_;
  std::optional<XEventWatch> events_;

  // The Display's screen, kept from its last show: read only during the
  // Display's own calls (show, waitUntil), while it surely lives.
  const Screen* screen_ = nullptr;
  std::optional<std::uint64_t> seenRevision_, uploadedRevision_;
  bool windowShown_ = false;
  PresentPacer pacer_{refreshPeriodFor(0)};

  std::optional<int> quit_;
  bool destroyed_ = false;

  WindowOptions options_;
  PauseClock clock_;
  // The key that ended a pause is swallowed, and so is the text it types.
  bool swallowText_ = false;
  // For endOnInput, where the pointer was first seen: on X11 on the desktop,
  // asked as the window opens; on Wayland, where a client knows the pointer
  // only over its own surfaces, in the window, from SDL's first report (the
  // pointer entering it). Motion reports that leave it there are SDL's own,
  // not the user's.
  bool pointerOnDesktop_ = false;
  std::optional<SDL_Point> pointerAt_;
};

WindowBackend::~WindowBackend() {
  signals_.reset();
  // SDL hides a window of its own before destroying it, and waits for the X
  // server to say it is unmapped: for a window destroyed already, forever.
  // The process is about to end, which closes the connection anyway.
  if (windowGone() && !foreign()) return;
  scaler_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

Status WindowBackend::open() {
  ORNAMENT_TRY(startSdl());
  ORNAMENT_TRY(createWindow());
  ORNAMENT_TRY(createRendering());
  takeInput();
  return {};
}

// SDL on the video driver the desktop calls for, with the program's own
// signal handlers and X error handlers.
Status WindowBackend::startSdl() {
  const DesktopEnvironment desktop = currentDesktopEnvironment();
#if defined(__unix__) && !defined(__APPLE__)
  VideoDriverChoice drivers =
      foreign() ? foreignWindowDrivers(desktop) : chooseVideoDrivers(desktop);
  // SDL would wait forever on an X server that took the connection and froze.
  leaveOutSilentX(drivers, desktop, kXServerAnswerLimit);
  ORNAMENT_TRY(drivers);
  const std::string& hint = *drivers;
  if (!hint.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, hint.c_str());
  if (desktop.x11Display && (hint.empty() || hint.find("x11") != std::string::npos))
    handleXErrors(*desktop.x11Display);
#endif
  // DISPLAY=:0.1: SDL's windows go on screen 1 only where it does without
  // RandR (SDL_VIDEO_X11_XRANDR in the environment still decides).
  if (desktop.x11Display && xScreenNamed(*desktop.x11Display) > 0)
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
  // SDL keeps the desktop awake while a window of its is open; a screensaver
  // must not, or the idle daemon's next steps (the monitor's power-off, the
  // lock) would never come while it runs.
  if (foreign() || options_.endOnInput) SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Our own handlers report the quit signals; SDL's would turn them into a
  // quit event only when events are next read.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A window among others: leave the desktop's compositor on.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return Failure{"cannot open a window" + desktopNamed(desktop) + ": " + SDL_GetError()};
  sdlStarted_ = true;
  signals_.emplace([] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  return {};
}

// The program's own window, hidden until the graphics screen, or the one it
// was given to draw into.
Status WindowBackend::createWindow() {
  SDL_Rect usable{0, 0, 1280, 1024};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = options_.scale > 0 ? options_.scale : initialWindowScale(usable.w, usable.h);
  const Uint32 fullScreen =
      options_.fullScreen || options_.endOnInput ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  if (foreign()) {
    ORNAMENT_TRY_ASSIGN(window_, openForeignWindow(*options_.foreignWindow));
  } else {
    // Hidden until the program switches to graphics: the text screen it
    // starts on lasts only an instant. 320 x 240: the page's width by the
    // height that gives it 4:3.
    SDL_Rect place{int(SDL_WINDOWPOS_CENTERED), int(SDL_WINDOWPOS_CENTERED), kScreenWidthPx * scale,
                   kScreenWidthPx * 3 / 4 * scale};
    // An idle daemon's saver covers the screen even where no window manager
    // makes it full screen (a bare X server under xss-lock).
    if (options_.endOnInput) SDL_GetDisplayBounds(0, &place);
    window_ = SDL_CreateWindow(
        kTitle, place.x, place.y, place.w, place.h,
        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | fullScreen);
  }
  if (!window_) return Failure{std::string("cannot open a window: ") + SDL_GetError()};
  return {};
}

// The renderer and the scaler that draw the pages into the window.
Status WindowBackend::createRendering() {
  // Where the software renderer is used (chosen below over a software
  // OpenGL, or by SDL_RENDER_DRIVER), SDL would show its pixels through an
  // OpenGL texture, which on a software OpenGL costs more than all the
  // drawing. X11's own image transfer (shared memory) is cheap on any
  // machine; Wayland has no such transfer in SDL, only the texture. SDL's
  // transfer knows no visual of 30 bits, though: there the texture it is.
  // (Read by SDL when it first makes a window's pixels, below.)
  if (const char* driver = SDL_GetCurrentVideoDriver();
      driver && std::string_view(driver) == "x11" &&
      SDL_GetWindowPixelFormat(window_) != SDL_PIXELFORMAT_UNKNOWN) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  // The two-pass scaling needs a render target; the software renderer always
  // has one. A foreign window's visual is its owner's choice: software only.
  bool created = !foreign() && createRenderer(0);
  if (created && !isSet("SDL_RENDER_DRIVER") && onSoftwareGl(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    created = false;
  }
  if (!created && !createRenderer(SDL_RENDERER_SOFTWARE))
    return Failure{std::string("cannot draw in a window: ") + SDL_GetError()};
  if (!foreign()) {
    // Only now: an OpenGL renderer tried makes SDL replace the X window.
    setTitle(kTitle);
    forgiveLossOf(window_);
  }
  scaler_.emplace(renderer_);
  if (!scaler_->ready()) return Failure{std::string("cannot draw in a window: ") + SDL_GetError()};
  readRefreshRate();
  events_.emplace(window_);
  return {};
}

// What input the window takes: keys as text, or, for an idle daemon's
// saver, any sign of life, with the pointer hidden.
void WindowBackend::takeInput() {
  if (options_.fullScreen || options_.endOnInput) SDL_ShowCursor(SDL_DISABLE);
  if (options_.endOnInput) {
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && std::string_view(driver) == "x11") {
      SDL_Point at{};
      SDL_GetGlobalMouseState(&at.x, &at.y);
      pointerOnDesktop_ = true;
      pointerAt_ = at;
    }
  } else if (!foreign()) {
    SDL_StartTextInput();
  }
}

bool WindowBackend::createRenderer(Uint32 flags) {
  // No vsync: presenting never blocks the program's schedule; the pacer keeps
  // presents to one per refresh instead.
  renderer_ = SDL_CreateRenderer(window_, -1, flags);
  if (renderer_ && !SDL_RenderTargetSupported(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    SDL_SetError("the renderer cannot draw into textures");
  }
  if (!renderer_) return false;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    maxTextureWidthPx_ = info.max_texture_width;
    maxTextureHeightPx_ = info.max_texture_height;
  }
  return true;
}

void WindowBackend::readRefreshRate() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  const int rate =
      display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  pacer_.setRefreshPeriod(refreshPeriodFor(rate));
}

void WindowBackend::show(const Screen& screen) {
  // A foreign window is its owner's to show and hide; it shows the last
  // picture until the next, as a screensaver's does between runs.
  if (foreign() && screen.mode() == ScreenMode::Text) return;
  if (foreign()) windowShown_ = true;
  if (screen.mode() == ScreenMode::Text) {
    // The text screen is not shown: the program's one line lasts an instant,
    // and at the end the window simply goes away.
    if (windowShown_ && !windowGone()) SDL_HideWindow(window_);
    windowShown_ = false;
    return;
  }
  screen_ = &screen;
  if (!windowShown_) {
    SDL_ShowWindow(window_);
    windowShown_ = true;
    pacer_.changed();
  }
  if (screen.revision() != seenRevision_) {
    seenRevision_ = screen.revision();
    pacer_.changed();
  }
  presentIfDue();
}

void WindowBackend::collectKeys(KeyBuffer& keys) {
  handleEvents(keys);
}

void WindowBackend::waitUntil(Ticks deadline, KeyBuffer& keys) {
  for (;;) {
    handleEvents(keys);
    // Anew each time: a pause in between moves the deadline on.
    const HostClock::time_point until = clock_.hostTimeOf(deadline);
    if (quitRequested()) return;
    presentIfDue();
    if (HostClock::now() >= until) return;
    // A window that gives the program no keys (a screensaver's) shows it
    // only in its presents: steps due before the next present may be taken
    // at once, each seen there as it would have been, and the program then
    // sleeps once a refresh, not at each of its hundreds of steps a second.
    if (!givesKeys() && windowShown_ && pacer_.beforeNextPresent(sinceEpoch(until))) return;
    HostClock::time_point wake = until;
    if (auto due = pacer_.dueAt(sinceEpoch(HostClock::now())); due && windowShown_)
      wake = std::min(wake,
                      HostClock::time_point(std::chrono::duration_cast<HostClock::duration>(*due)));
    sleepUntil(wake, keys);
  }
}

std::optional<int> WindowBackend::quitRequested() {
  if (auto status = QuitSignals::status()) return status;
  // A window destroyed by another client (its owner's, or ours by force)
  // ends the program as a close does.
  if (windowGone()) return 0;
  return quit_;
}

void WindowBackend::sleepUntil(HostClock::time_point wake, KeyBuffer& keys) {
  const auto remaining = wake - HostClock::now();
  if (remaining <= HostClock::duration::zero()) return;
  if (events_ && events_->canWait()) {
    // One sleep to the very moment, woken early by whatever comes.
    events_->waitForInput(
        std::min(wake, HostClock::now() + std::chrono::milliseconds(kLongestSleepMs)));
    handleEvents(keys);
    return;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(remaining).count();
  if (ms >= 1) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(std::min<decltype(ms)>(ms, kLongestSleepMs))))
      handle(event, keys);
  } else {
    // Less than SDL's millisecond: sleep it out; no event waits that long.
    std::this_thread::sleep_until(wake);
  }
}

void WindowBackend::handleEvents(KeyBuffer& keys) {
  const HostClock::time_point now = HostClock::now();
  if (events_ && !events_->worthPumping(now)) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event, keys);
  if (events_) events_->pumped(now);
}

void WindowBackend::setTitle(const char* title) {
  SDL_SetWindowTitle(window_, title);
  writeUtf8Title(window_, title);
}

bool WindowBackend::signOfLife(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
      return true;
    case SDL_MOUSEMOTION: {
      SDL_Point now{event.motion.x, event.motion.y};
      if (pointerOnDesktop_) SDL_GetGlobalMouseState(&now.x, &now.y);
      if (!pointerAt_) {
        pointerAt_ = now;
        return false;
      }
      return now.x != pointerAt_->x || now.y != pointerAt_->y;
    }
    default:
      return false;
  }
}

void WindowBackend::handle(const SDL_Event& event, KeyBuffer& keys) {
  if (options_.endOnInput && signOfLife(event)) {
    quit_ = 0;
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      quit_ = 0;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          quit_ = 0;
          break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          readRefreshRate();
          [[fallthrough]];
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The window's pixels are made anew, even at the size they had.
          scaler_->targetsLost();
          [[fallthrough]];
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          scaler_->exposed();
          pacer_.changed();
          break;
        default:
          break;
      }
      break;
    case SDL_SYSWMEVENT:
      if (x11WindowDestroyed(event, window_)) {
        destroyed_ = true;
        quit_ = 0;
      }
      break;
    case SDL_KEYDOWN: {
      if (foreign()) break;
      swallowText_ = false;
      TranslatedKey key = translateKeyDown(event.key.keysym.sym, event.key.keysym.mod);
      if (key.meaning == KeyMeaning::Key) keys.push(std::move(key.code));
      if (key.meaning == KeyMeaning::ToggleFullScreen && !event.key.repeat) toggleFullScreen();
      if (key.meaning == KeyMeaning::Pause) freeze(keys);
      break;
    }
    case SDL_TEXTINPUT:
      if (swallowText_ || foreign() || options_.endOnInput) break;
      for (KeyCode& code : translateText(event.text.text)) keys.push(std::move(code));
      break;
    case SDL_RENDER_TARGETS_RESET:
      scaler_->targetsLost();
      pacer_.changed();
      break;
    case SDL_RENDER_DEVICE_RESET:
      scaler_->texturesLost();
      uploadedRevision_.reset();
      pacer_.changed();
      break;
    default:
      break;
  }
}

void WindowBackend::presentIfDue() {
  if (windowShown_ && pacer_.due(sinceEpoch(HostClock::now()))) presentNow();
}

void WindowBackend::presentNow() {
  // A minimised window shows nothing; it is redrawn when restored.
  if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) present();
  pacer_.presented(sinceEpoch(HostClock::now()));
}

void WindowBackend::present() {
  if (screen_ && uploadedRevision_ != screen_->revision()) {
    scaler_->upload(screen_->visiblePixels());
    uploadedRevision_ = screen_->revision();
  }
  int widthPx = 0, heightPx = 0;
  SDL_GetRendererOutputSize(renderer_, &widthPx, &heightPx);
  const PictureLayout layout =
      layOutWindowPicture(widthPx, heightPx, maxTextureWidthPx_, maxTextureHeightPx_);

  scaler_->draw(layout);
  scaler_->present();
}

void WindowBackend::toggleFullScreen() {
  const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  pacer_.changed();
}

void WindowBackend::freeze(KeyBuffer& keys) {
  clock_.freeze(HostClock::now());
  // What was drawn up to the pause is shown before the title says paused,
  // even within a refresh of the last picture: from then on nothing changes.
  if (windowShown_ && pacer_.pending()) presentNow();
  setTitle(kPausedTitle);
  while (!quitRequested()) {
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, kLongestSleepMs)) {
      presentIfDue();  // a redraw (uncovered, resized) that waited for its refresh
      continue;
    }
    if (event.type == SDL_KEYDOWN) {
      if (!endsPause(event.key.keysym.sym)) continue;
      swallowText_ = true;
      break;
    }
    // Text typed while frozen belongs to keys that are not passed on either.
    if (event.type != SDL_TEXTINPUT) handle(event, keys);
    // The window still redraws when uncovered or resized.
    presentIfDue();
  }
  setTitle(kTitle);
  clock_.thaw(HostClock::now());
}

}  // namespace

Result<std::unique_ptr<Backend>> openWindowBackend(const WindowOptions& options) {
  auto backend = std::make_unique<WindowBackend>(options);
  ORNAMENT_TRY(backend->open());
  return std::unique_ptr<Backend>(std::move(backend));
}

}  // namespace ornament
