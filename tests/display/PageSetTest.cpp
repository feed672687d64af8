#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "display/PageSet.h"

namespace ornament {
namespace {

// What a page set does to its pages, one operation at a time.
struct Op {
  // The helpers below and the FillAll case fill an Op by position, so the order of these members
  // matters; those left out keep their defaults.
  enum Kind { Plot, Copy, Fill, FillAll, Read } kind;
  int page = 0;   // the page plotted, filled or read; the copy's source
  int other = 0;  // the copy's destination; the plot's pixel index
  std::uint8_t colour = 0;
};

Op plot(int page, int index, std::uint8_t colour) {
  return {Op::Plot, page, index, colour};
}
Op copy(int source, int destination) {
  return {Op::Copy, source, destination};
}
Op fill(int page, std::uint8_t colour) {
  return {Op::Fill, page, 0, colour};
}
Op read(int page) {
  return {Op::Read, page};
}

// Runs the operations on a page set and on pages copied at once, and checks
// that every read, and at the end every page, gives the same pixels.
void expectSameAsImmediateCopies(const std::vector<Op>& ops, const std::string& name) {
  PageSet pages;
  // The braces zero every pixel. Pixels no operation touches are compared too, so a new PageSet
  // must also read as zeros.
  std::array<Page, kPageCount> plain{};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const Op& op = ops[i];
    switch (op.kind) {
      case Op::Plot:
        pages.setPixel(op.page, op.other, op.colour);
        plain[op.page][op.other] = op.colour;
        break;
      case Op::Copy:
        pages.copy(op.page, op.other);
        plain[op.other] = plain[op.page];
        break;
      case Op::Fill:
        pages.fill(op.page, op.colour);
        plain[op.page].fill(op.colour);
        break;
      case Op::FillAll:
        pages.fillAll(op.colour);
        for (Page& page : plain) page.fill(op.colour);
        break;
      case Op::Read:
        // A failed ASSERT returns from this function, so the first wrong read ends the run and the
        // check of all pages is skipped.
        ASSERT_EQ(pages.read(op.page), plain[op.page]) << name << ": read at op " << i;
        break;
    }
  }
  for (int page = 0; page < kPageCount; ++page)
    EXPECT_EQ(pages.read(page), plain[page]) << name << ": page " << page << " at the end";
}

// The drawing's pattern: page p is copied onto page 0, then a batch of dots
// is drawn on p, for `calls` calls, and nobody looks at page 0 in between.
std::vector<Op> drawingRun(int calls, int dotsPerBatch) {
  std::vector<Op> ops;
  std::uint32_t random = 12345;
  for (int call = 0; call < calls; ++call) {
    // Calls 0 to 5 use pages 1 to 6 and call 6 returns to page 1, so page 0 is never a source.
    const int page = call % 6 + 1;
    ops.push_back(copy(page, 0));
    for (int dot = 0; dot < dotsPerBatch; ++dot) {
      // The unsigned product wraps modulo 2^32. Shifting by 8 keeps the int non-negative, for an
      // index of 0 to 63999; shifting by 28 leaves a colour of 0 to 15.
      random = random * 1664525u + 1013904223u;
      ops.push_back(plot(page, int(random >> 8) % 64000, std::uint8_t(random >> 28)));
    }
  }
  return ops;
}

struct Case {
  const char* name;
  std::vector<Op> ops;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Case's namespace.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class PageSetCopies : public ::testing::TestWithParam<Case> {};

TEST_P(PageSetCopies, EveryPageReadsAsIfEachCopyHadBeenMade) {
  expectSameAsImmediateCopies(GetParam().ops, GetParam().name);
}

std::vector<Op> joined(std::vector<Op> a, const std::vector<Op>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Op> manyDotsOnTheSource() {
  std::vector<Op> ops{plot(1, 5, 9), copy(1, 0)};
  // Ten dots past the limit, each on its own pixel. Page 0 must still read 9 at pixel 5, as
  // copied, although page 1 has 12 there by then.
  for (int i = 0; i < int(PageSet::kMaxLoggedPixels) + 10; ++i) ops.push_back(plot(1, i, 12));
  ops.push_back(read(0));
  return ops;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageSetCopies,
    ::testing::Values(
        Case{"a long run of copies nobody reads", drawingRun(16911, 12)},
        Case{"reads now and then", joined(joined(drawingRun(100, 40), {read(0)}),
                                          joined(drawingRun(7, 6), {read(0), read(3)}))},
        Case{"a pixel drawn twice on the source",
             {plot(1, 7, 9), copy(1, 0), plot(1, 7, 12), plot(1, 7, 3), read(0), read(1)}},
        Case{"a dot in the colour the pixel has", {plot(1, 7, 9), copy(1, 0), plot(1, 7, 9)}},
        Case{"more dots on the source than are logged", manyDotsOnTheSource()},
        Case{"dots on the destination itself",
             {plot(1, 7, 9), copy(1, 0), plot(0, 8, 12), plot(1, 8, 4), read(0)}},
        Case{"the destination copied on",
             {plot(1, 7, 9), copy(1, 0), plot(1, 7, 12), copy(0, 2), plot(1, 9, 1), read(2)}},
        Case{"a copy onto the source", {plot(1, 7, 9), plot(2, 8, 12), copy(1, 0), copy(2, 1)}},
        Case{"a copy onto itself", {plot(3, 7, 9), copy(1, 0), copy(3, 3), plot(1, 2, 2)}},
        Case{"the same copy twice", {plot(1, 7, 9), copy(1, 0), plot(1, 7, 4), copy(1, 0)}},
        Case{"two copies from one source",
             {plot(1, 7, 9), copy(1, 0), plot(1, 7, 4), copy(1, 2), plot(1, 7, 5)}},
        Case{"the source filled", {plot(1, 7, 9), copy(1, 0), fill(1, 3), read(1)}},
        Case{"the destination filled", {plot(1, 7, 9), copy(1, 0), fill(0, 3), plot(1, 2, 2)}},
        Case{"every page filled",
             {plot(1, 7, 9), copy(1, 0), {Op::FillAll, 0, 0, 0}, plot(1, 2, 2)}}));

}  // namespace
}  // namespace ornament
