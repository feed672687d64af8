#pragma once

#include <charconv>
#include <optional>
#include <string_view>

namespace ornament {

// The whole number `text` spells, from `least` to `most`: digits of `base`
// only, all of it, no sign, no space.
template <typename Number>
std::optional<Number> parseWholeNumber(std::string_view text, Number least, Number most,
                                       int base = 10) {
  Number number{};
  if (text.empty() || text.front() == '-') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (number < least || number > most) return std::nullopt;
  return number;
}

}  // namespace ornament
