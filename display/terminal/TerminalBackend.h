#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/Backend.h"
#include "display/terminal/CellPicture.h"
#include "display/terminal/TerminalColours.h"
#include "display/terminal/TerminalKeys.h"

struct screen;  // ncurses' SCREEN

namespace ornament {

// Opens the terminal on standard input and output and shows the program there,
// on the terminal's alternate screen. Returns null, with the reason in whyNot,
// when standard input or output is not a terminal or the terminal cannot be
// driven. Only one can be open at a time.
std::unique_ptr<Backend> openTerminalBackend(std::string& whyNot);

// Shows the Screen in a text terminal through ncurses: the text screen as
// text, the graphics screen as a 4:3 picture of braille (or block, or ASCII)
// cells, largest that fits, centred. Keys are decoded from the terminal's
// bytes; SIGINT, SIGTERM and SIGHUP ask the program to end, Ctrl+Z suspends
// it. Destroying it gives the terminal back as it was.
class TerminalBackend : public Backend {
 public:
  // The terminal is refreshed at most this often; a PC monitor showed 60 or
  // 70 frames a second, but a terminal over ssh cannot take that, and the
  // program's playback runs at 30 pages a second.
  static constexpr HostClock::duration kRefreshPeriod = std::chrono::microseconds(33'334);

  ~TerminalBackend() override;

  void show(const Screen& screen) override;
  void collectKeys(KeyBuffer& keys) override;
  Ticks now() override;
  void waitUntil(Ticks deadline, KeyBuffer& keys) override;
  std::optional<int> quitRequested() override;

 private:
  friend std::unique_ptr<Backend> openTerminalBackend(std::string& whyNot);
  TerminalBackend(::screen* terminal, CellPattern pattern, ColourDepth depth);

  enum class Shown { Nothing, Text, Picture, TooSmall };

  void setUpColours();
  // Acts on what the signal handlers noted: a quit, a resize, a suspension.
  void handleSignals();
  void suspend();
  void layOut();
  // Reads and decodes what the terminal sent; keys go straight into `keys`.
  void readInput(KeyBuffer& keys);
  void takeKeys(std::vector<KeyCode>& decoded, KeyBuffer& keys);
  bool frameWanted() const;
  bool terminalKeepsUp() const;
  void draw(const Screen& screen);
  void drawText(const Screen& screen);
  void drawPicture(const Screen& screen);
  void drawTooSmall();
  void putCell(int row, int column, Cell cell);

  ::screen* terminal_;
  CellPattern pattern_;
  ColourDepth depth_;
  HostClock::time_point start_;
  KeyDecoder decoder_;
  std::optional<int> quitStatus_;

  int columns_ = 0, rows_ = 0;
  std::optional<CellRect> picture_;  // where the picture goes; empty when too small
  const Screen* latest_ = nullptr;   // the Screen last asked to be shown
  Shown shown_ = Shown::Nothing;
  std::uint64_t shownRevision_ = 0;
  std::vector<Cell> shownCells_;  // the picture as the terminal has it
  bool redrawWhole_ = true;
  HostClock::time_point nextRefresh_{};
};

}  // namespace ornament
