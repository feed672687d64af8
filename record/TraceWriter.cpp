/*
 * Turns each display event into one keyword and its fields, printed to the stream the constructor
 * was given. Methods share nothing but that stream and neither flush nor check it: finishing the
 * output is left to its owner.
 */
#include "record/TraceWriter.h"

#include <cinttypes>

namespace ornament {

void TraceWriter::onPrintText(std::string_view text) {
  // The explicit length is needed because a string_view need not end in a null byte.
  std::fprintf(out_, "text %.*s\n", int(text.size()), text.data());
}

void TraceWriter::onClearScreen(int page) {
  if (page < 0)
    std::fputs("clear text\n", out_);
  else
    std::fprintf(out_, "clear %d\n", page);
}

void TraceWriter::onSetScreenPages(int active, int visible) {
  std::fprintf(out_, "pages %d %d\n", active, visible);
}

void TraceWriter::onSetForeground(int colour) {
  std::fprintf(out_, "colour %d\n", colour);
}

void TraceWriter::onSetWindow(float x1, float y1, float x2, float y2) {
  // Nine significant digits are enough to tell any two different floats apart.
  std::fprintf(out_, "window %.9g %.9g %.9g %.9g\n", double(x1), double(y1), double(x2),
               double(y2));
}

void TraceWriter::onPlotPoint(int page, float x, float y, int colour, int pixelX, int pixelY) {
  // A negative pixelX marks a point that was not drawn; two dashes keep the number of fields the
  // same.
  if (pixelX < 0)
    std::fprintf(out_, "plot %d %.9g %.9g %d - -\n", page, double(x), double(y), colour);
  else
    std::fprintf(out_, "plot %d %.9g %.9g %d %d %d\n", page, double(x), double(y), colour, pixelX,
                 pixelY);
}

void TraceWriter::onCopyPage(int source, int destination) {
  std::fprintf(out_, "copy %d %d\n", source, destination);
}

void TraceWriter::onPollKey(const KeyCode& key) {
  if (key.empty()) {
    std::fputs("poll -\n", out_);
    return;
  }
  std::fputs("poll ", out_);
  // Bytes 0 and 72 become "0:72"; the cast keeps bytes above 127 from printing as huge numbers.
  for (std::size_t i = 0; i < key.size(); ++i)
    std::fprintf(out_, i ? ":%u" : "%u", unsigned(static_cast<unsigned char>(key[i])));
  std::fputc('\n', out_);
}

void TraceWriter::onPause(std::uint64_t steps) {
  std::fprintf(out_, "wait %" PRIu64 "\n", steps);
}

void TraceWriter::onEndProgram() {
  std::fputs("end\n", out_);
}

}  // namespace ornament
