#include "record/PagesDirectory.h"

#include "record/AtomicDirectory.h"
#include "record/IndexedPng.h"

namespace ornament {

std::string writePagesDirectory(const Screen& screen, const std::string& dir, CommitGroup* group) {
  AtomicDirectory pages(dir, group);
  if (!pages.ready()) return pages.error();
  for (int page = 0; page < kPageCount; ++page) {
    const IndexedImage image = scalePage(screen.page(page), ImageScale{});
    const std::string name = "page" + std::to_string(page) + ".png";
    if (auto problem = writePngFile(image, pages.pathOf(name)); !problem.empty())
      return dir + "/" + name + ": write failed";
  }
  if (!pages.commit()) return pages.error();
  return {};
}

}  // namespace ornament
