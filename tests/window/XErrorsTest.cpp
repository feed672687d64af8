// The X error handlers on a real X server: an Xvfb of the test's own.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/window/XErrors.h"
#include "tests/window/OwnXServer.h"

// Last: Xlib defines macros with common names (None, Status, Bool).
#include <X11/Xlib.h>

namespace ornament {
namespace {

// Each test has a server of its own: one of them kills it.
class XErrors : public OwnXServer {};

// A connection to the test's server; in a death test's child, status 3 if
// there is none.
::Display* connectOrExit() {
  ::Display* display = XOpenDisplay(nullptr);
  if (!display) std::_Exit(3);
  return display;
}

// A window made and destroyed on one connection.
Window goneWindow(::Display* display) {
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(display, window);
  XSync(display, False);
  return window;
}

// A wakeup, as SDL sends it, to that window on a connection of its own.
void wakeUp(Window window) {
  ::Display* waker = connectOrExit();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.format = 32;
  XSendEvent(waker, window, False, NoEventMask, &event);
  XSync(waker, False);
  XCloseDisplay(waker);
}

TEST_F(XErrors, AWakeupToADestroyedWindowIsLetPass) {
  EXPECT_EXIT(
      {
        ::Display* display = connectOrExit();
        handleXErrors(display_);
        wakeUp(goneWindow(display));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Without the handler, Xlib's own ends the program, as it did at the end of
// a run on a busy machine.
TEST_F(XErrors, WithoutTheHandlerTheSameWakeupEndsTheProgram) {
  EXPECT_EXIT(
      {
        ::Display* display = connectOrExit();
        wakeUp(goneWindow(display));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "BadWindow");
}

// SDL puts back the handler it found at its start when it stops, just before
// it closes its own connections, where a stale wakeup comes to light: the
// handlers must be there before SDL starts.
struct SdlOrderCase {
  const char* name;
  bool handlersFirst;
  int status;
};

void PrintTo(const SdlOrderCase& c, std::ostream* out) {
  *out << c.name;
}

class XErrorsAroundSdl : public XErrors, public ::testing::WithParamInterface<SdlOrderCase> {};

TEST_P(XErrorsAroundSdl, AStaleWakeupAfterSdlStops) {
  const SdlOrderCase& c = GetParam();
  EXPECT_EXIT(
      {
        if (c.handlersFirst) handleXErrors(display_);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
          std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
          std::_Exit(4);
        }
        if (!c.handlersFirst) handleXErrors(display_);
        SDL_Quit();
        ::Display* display = connectOrExit();
        wakeUp(goneWindow(display));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(c.status), "");
}

INSTANTIATE_TEST_SUITE_P(Order, XErrorsAroundSdl,
                         ::testing::Values(SdlOrderCase{"HandlersBeforeSdl", true, 0},
                                           SdlOrderCase{"HandlersAfterSdl", false, 1}));

TEST_F(XErrors, OtherErrorsGoToTheHandlerBefore) {
  EXPECT_EXIT(
      {
        ::Display* display = connectOrExit();
        handleXErrors(display_);
        XMapWindow(display, goneWindow(display));
        XSync(display, False);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(1), "BadWindow");
}

// A screensaver's window, another program's, destroyed under it: the errors
// of the requests still on their way to it are let pass and noted, and so is
// any error after them, as the program only ends from there. A window that
// is not the one drawn into still goes to the handler before.
TEST_F(XErrors, TheLossOfTheForgivenWindowIsNotedAndLetPass) {
  EXPECT_EXIT(
      {
        ::Display* display = connectOrExit();
        handleXErrors(display_);
        const Window gone = goneWindow(display);
        forgiveLossOfWindow(gone);
        if (windowLost()) std::_Exit(5);
        XMapWindow(display, gone);  // BadWindow
        XSync(display, False);
        if (!windowLost()) std::_Exit(6);
        XMapWindow(display, goneWindow(display));  // after the loss: let pass too
        XSync(display, False);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(XErrors, AnotherWindowsErrorIsNotForgiven) {
  EXPECT_EXIT(
      {
        ::Display* display = connectOrExit();
        handleXErrors(display_);
        forgiveLossOfWindow(DefaultRootWindow(display));
        XMapWindow(display, goneWindow(display));
        XSync(display, False);
        std::_Exit(windowLost() ? 5 : 0);
      },
      ::testing::ExitedWithCode(1), "BadWindow");
}

TEST_F(XErrors, LosingTheServerEndsWithOneLine) {
  EXPECT_EXIT(
      {
        ::Display* display = connectOrExit();
        handleXErrors(display_);
        kill(server_, SIGKILL);
        for (;;) XSync(display, False);
      },
      ::testing::ExitedWithCode(1),
      "^[^\n]*: lost the connection to the X server on DISPLAY=" + display_ + "\n$");
}

TEST_F(XErrors, AConnectionClosedByAnotherClientEndsQuietly) {
  EXPECT_EXIT(
      {
        ::Display* display = connectOrExit();
        handleXErrors(display_);
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
        XSync(display, False);
        // As xdotool windowkill and a window manager's forced close do.
        ::Display* killer = connectOrExit();
        XKillClient(killer, window);
        XSync(killer, False);
        for (;;) XSync(display, False);
      },
      ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace ornament
