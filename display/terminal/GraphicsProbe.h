#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace ornament {

// How the graphics screen reaches the terminal: as braille (or block, or
// ASCII) cells, or as the page's own pixels through one of the two image
// protocols terminals have.
enum class Graphics { Braille, Sixel, Kitty };

// "braille", "sixel", "kitty": as --graphics names them.
std::optional<Graphics> graphicsNamed(std::string_view name);
const char* graphicsName(Graphics graphics);

// One character cell's size in the terminal's pixels; 0 x 0 when unknown.
struct CellSizePx {
  int width = 0, height = 0;
  bool known() const { return width > 0 && height > 0; }
  friend bool operator==(const CellSizePx&, const CellSizePx&) = default;
};

// What a terminal said of itself when asked.
struct GraphicsAnswers {
  bool kitty = false;     // it answered kitty's graphics query with OK
  bool sixel = false;     // its primary device attributes include 4
  CellSizePx cell;        // from its answer to CSI 16 t
  bool complete = false;  // the device attributes came, which every terminal answers last
};

// The questions, in the order terminals answer them: kitty's graphics query
// (a one-pixel image, only queried, never stored), the cell size in pixels,
// and last the primary device attributes, which every terminal answers, so
// that their answer says the others will not come. A terminal that does not
// know the query's kind of string may print it: the cursor is saved before
// and put back after, and the rest of its line erased.
inline constexpr std::string_view kGraphicsQuestions =
    "\x1b"
    "7"
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t"
    "\x1b[c"
    "\x1b"
    "8\x1b[K";

// Picks the answers out of what the terminal sends. Whatever else arrives
// meanwhile (keys typed during the question) is kept for the key decoder.
class GraphicsAnswerReader {
 public:
  void feed(std::string_view bytes);
  // The answers so far; complete once the device attributes came.
  const GraphicsAnswers& answers() const { return answers_; }
  // What was not an answer, once no more is to be read: an unfinished
  // sequence at the end counts as keys too.
  std::string takeOtherBytes();

 private:
  // Takes one sequence or byte from the front of `pending_`; false when what
  // is there may still be the start of an answer.
  bool takeOne();
  void takeControlSequence(std::string_view parameters, char final);

  std::string pending_;
  std::string other_;
  GraphicsAnswers answers_;
};

// Inside tmux or GNU screen, which do not pass images on by default.
bool insideMultiplexer(std::string_view term, bool tmuxSet, bool stySet);
// Whether the terminal is worth asking: not the Linux console, which draws
// no images and would print kitty's query.
bool worthAsking(std::string_view term);

// The graphics to use: the one asked for, else the best the terminal said it
// draws (kitty's protocol, then sixel), else braille. Images need the cell
// size in pixels, to know where the picture lies.
Graphics chooseGraphics(std::optional<Graphics> asked, bool multiplexer,
                        const GraphicsAnswers& answers);

// Asks the terminal (writing to `outputFd`, reading `inputFd`) and waits for its answers up to
// `patience`. A terminal that never answers costs the patience and no more;
// what it sends after that may reach the keys. Keys typed meanwhile are
// added to `typedAhead`. The cell size is the terminal's answer, else the
// kernel's. The terminal's modes are as before on return.
GraphicsAnswers askTerminal(int inputFd, int outputFd, std::chrono::milliseconds patience,
                            std::string& typedAhead);

// The cell size the kernel knows for the terminal on `fd` (its window size
// in pixels, which not every terminal sets), or unknown.
CellSizePx kernelCellSize(int fd);

}  // namespace ornament
