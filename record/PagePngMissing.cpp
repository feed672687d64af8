#include "record/PagePng.h"

namespace ornament {

// The web build links no libpng; its recorder writes traces only.
std::string writePagePng(const Page&, const std::string& path) {
  return path + ": this build writes no PNG files (use the native ornament-record)";
}

}  // namespace ornament
