// The terminal's key decoder on arbitrary bytes, split at arbitrary points
// and arriving at arbitrary moments. Every key it gives is a PC key code;
// split with no time passing, the bytes give the same keys as in one read;
// and once time has run out nothing is left waiting.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/terminal/TerminalKeys.h"

namespace {

using ornament::HostClock;
using ornament::KeyCode;
using ornament::KeyDecoder;

void require(bool holds) {
  if (!holds) std::abort();
}

bool isPcKeyCode(const KeyCode& key) {
  if (key.size() == 1) return static_cast<unsigned char>(key[0]) < 0x80;
  return key.size() == 2 && key[0] == '\0';
}

// Long past every wait of the decoder.
constexpr auto kLater = std::chrono::seconds(10);

std::vector<KeyCode> decodeAtOnce(const std::string& bytes, HostClock::time_point start) {
  KeyDecoder decoder;
  std::vector<KeyCode> keys;
  decoder.feed(bytes, start, keys);
  decoder.expire(start + kLater, keys);
  require(!decoder.deadline());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string bytes = input.ConsumeRandomLengthString(4096);
  const HostClock::time_point start{};
  const std::vector<KeyCode> whole = decodeAtOnce(bytes, start);
  for (const KeyCode& key : whole) require(isPcKeyCode(key));

  // The same bytes in pieces, first all at the same moment, then with time
  // passing between them.
  for (bool timePasses : {false, true}) {
    KeyDecoder decoder;
    std::vector<KeyCode> keys;
    HostClock::time_point now = start;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 16);
      decoder.feed(std::string_view(bytes).substr(at, piece), now, keys);
      at += piece;
      if (timePasses) {
        now += std::chrono::milliseconds(input.ConsumeIntegralInRange(0, 600));
        if (input.ConsumeBool()) decoder.expire(now, keys);
      }
    }
    decoder.expire(now + kLater, keys);
    require(!decoder.deadline());
    for (const KeyCode& key : keys) require(isPcKeyCode(key));
    if (!timePasses) require(keys == whole);
  }
  return 0;
}
