// ornament, in a web page: the page calls ornament_run for each run and shows
// the blank text screen it leaves, with a way to run it again.

#include <emscripten.h>

#include "display/Display.h"
#include "display/web/WebBackend.h"
#include "frame/Program.h"
#include "ornament/GridDrawer.h"

namespace {

ornament::WebBackend& backend() {
  static ornament::WebBackend theBackend;
  return theBackend;
}

}  // namespace

extern "C" {

// One whole run of the program; returns its exit status. The page calls it
// asynchronously: the run sleeps whenever the program's time passes.
EMSCRIPTEN_KEEPALIVE int ornament_run() {
  using namespace ornament;
  backend().startRun();
  int status;
  {
    Display display(backend());
    status = runProgram(display, drawOrnament);
  }
  backend().endRun();
  return status;
}

// A tap or click on the picture.
EMSCRIPTEN_KEEPALIVE void ornament_press_enter() {
  backend().pressEnterByPointer();
}

}  // extern "C"
