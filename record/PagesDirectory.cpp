/*
 * Writes the pages into an AtomicDirectory and commits it only after the last one succeeds.
 */
#include "record/PagesDirectory.h"

#include "record/AtomicDirectory.h"
#include "record/IndexedPng.h"

namespace ornament {

Status writePagesDirectory(const Screen& screen, const std::string& dir, CommitGroup* group) {
  ORNAMENT_TRY_ASSIGN(AtomicDirectory pages, AtomicDirectory::create(dir, group));
  for (int page = 0; page < kPageCount; ++page) {
    const IndexedImage image = scalePage(screen.page(page), ImageScale{});
    const std::string name = pageFileName(page);
    // The message names the file under `dir`, as the user gave it, not the path it was written to.
    if (Status png = writePngFile(image, pages.pathOf(name)); !png)
      return Failure{dir + "/" + name + ": " + png.error()};
  }
  return pages.commit();
}

}  // namespace ornament
