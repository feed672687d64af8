/*
 * Rewrites untrusted bytes as printable text and trims long messages. Printing walks the input
 * once, copying printable ASCII and well-formed UTF-8 and escaping other bytes one by one.
 * Shortening trims the quoted parts first, then the whole result.
 */
#include "base/PrintableText.h"

#include <cstdint>

namespace ornament {

std::string printable(std::string_view text) {
  std::string shown;
  const auto escape = [&](unsigned char byte) {
    static const char hex[] = "0123456789abcdef";
    switch (byte) {
      case '\n':
        shown += "\\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case '\r':
        shown += "\\r";
        break;
      case 0x1B:
        shown += "\\e";
        break;
      default:
        shown += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += char(byte);
      ++i;
      continue;
    }
    // A whole UTF-8 character from U+00A0 on passes as it is.
    const int length = byte >= 0xC2 && byte <= 0xDF   ? 2
                       : byte >= 0xE0 && byte <= 0xEF ? 3
                       : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                      : 0;
    std::uint32_t point = length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    // Tested first, so that the loop never reads past the end of the text.
    bool whole = length > 0 && i + length <= text.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      point = point << 6 | (next & 0x3F);
    }
    // The smallest value each length may encode, indexed by length: E0 80 AF decodes to 0x2F,
    // below 0x800, so its bytes are escaped.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (whole && point >= least[length] && point >= 0xA0 && point <= 0x10FFFF &&
        !(point >= 0xD800 && point <= 0xDFFF)) {
      shown.append(text.substr(i, std::size_t(length)));
      i += std::size_t(length);
    } else {
      // Only one byte is consumed, so a good character right after a broken one still shows: E2 41
      // gives \xe2A.
      escape(byte);
      ++i;
    }
  }
  return shown;
}

namespace {

// `text` cut to at most `most` bytes, back to the start of a character (not
// before a continuation byte, 10xxxxxx), marked where it was cut.
std::string cut(std::string_view text, std::size_t most) {
  if (text.size() <= most) return std::string(text);
  // text[keep] exists, as the text is longer than `most`: for "aéb" and 2 it is the second byte of
  // é, so keep drops to 1, giving "a…".
  std::size_t keep = most;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return std::string(text.substr(0, keep)) + "\u2026";
}

}  // namespace

std::string shortened(std::string_view message, std::size_t mostQuoted, std::size_t mostMessage) {
  std::string result;
  for (std::size_t at = 0; at < message.size();) {
    const std::size_t open = message.find('\'', at);
    // Without an opening quote npos is passed on, as npos + 1 would wrap to 0 and search again
    // from the start.
    const std::size_t close = open == message.npos ? open : message.find('\'', open + 1);
    if (close == message.npos) {
      result += message.substr(at);
      break;
    }
    result += message.substr(at, open + 1 - at);
    result += cut(message.substr(open + 1, close - open - 1), mostQuoted);
    result += '\'';
    at = close + 1;
  }
  return cut(result, mostMessage);
}

}  // namespace ornament
