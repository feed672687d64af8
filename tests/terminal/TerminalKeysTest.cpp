/*
 * Feeds raw terminal input to KeyDecoder and checks which PC key codes come out. The test supplies
 * the time of every read itself, so no case sleeps. In the table, one decoder takes a row's timed
 * chunks in order and is then told that a second has passed, which settles whatever it still held
 * back. A separate test steps the clock to the exact edge of the wait after an escape byte.
 * Results of feed and expire gather in one vector, so the order of keys is checked too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/terminal/TerminalKeys.h"

namespace ornament {
namespace {

using namespace std::chrono_literals;

// Bytes that arrive at a moment, in milliseconds from the start.
struct Chunk {
  // Chunks are listed in rising time: the last one is also the base for the closing expire.
  int atMs;
  std::string bytes;
};

struct KeyCase {
  const char* name;
  std::vector<Chunk> chunks;
  std::vector<KeyCode> keys;  // after a quiet second following the last chunk
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

// Brackets keep key boundaries visible: the keys "a" and "b" give [a][b], one key "ab" would give
// [ab]. Unprintable bytes become decimal numbers with a dot, so the bytes 0 and 'K' give [0.K].
std::string show(const std::vector<KeyCode>& keys) {
  std::string out;
  for (const KeyCode& key : keys) {
    out += '[';
    // Unsigned, since bytes from 0x80 up would print as negative numbers where char is signed.
    for (unsigned char c : key)
      out += c >= 0x20 && c < 0x7F ? std::string(1, c) : std::to_string(c) + ".";
    out += ']';
  }
  return out;
}

class Decoding : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Decoding, TurnsTerminalBytesIntoPcKeyCodes) {
  const KeyCase& c = GetParam();
  KeyDecoder decoder;
  std::vector<KeyCode> keys;
  HostClock::time_point at{};
  for (const Chunk& chunk : c.chunks) {
    at = HostClock::time_point{} + std::chrono::milliseconds(chunk.atMs);
    // Nothing calls expire between chunks, so feed itself must notice from the new time that a
    // held escape has waited too long.
    decoder.feed(chunk.bytes, at, keys);
  }
  // Releases a lone escape as a key, and discards an unfinished sequence such as "\x1b[12".
  decoder.expire(at + 1s, keys);
  EXPECT_EQ(show(keys), show(c.keys));
  // With no bytes pending, no deadline may be left over.
  EXPECT_FALSE(decoder.deadline());
}

const KeyCode kF1 = keys::functionKey(1), kF5 = keys::functionKey(5);
const KeyCode kF6 = keys::functionKey(6), kF10 = keys::functionKey(10);

// The timing rows bracket the escape wait: "[D" arriving 50 ms after the escape still makes a left
// arrow, but after 150 ms it makes three keys. Once "[" has come, a longer gap is allowed, as from
// 40 to 300 ms. Some literals are split because a hex escape swallows every hex digit after it:
// "\xe2a" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Keys, Decoding,
    ::testing::Values(
        KeyCase{"printable", {{0, "aZ 9~"}}, {"a", "Z", " ", "9", "~"}},
        KeyCase{
            "enter_cr_lf_keypad", {{0, "\r\n\x1bOM"}}, {keys::kEnter, keys::kEnter, keys::kEnter}},
        KeyCase{
            "backspace_tab", {{0, "\x7f\b\t"}}, {keys::kBackspace, keys::kBackspace, keys::kTab}},
        KeyCase{"ctrl_c_is_a_character", {{0, "\x03"}}, {characterKey('\x03')}},
        KeyCase{"lone_escape", {{0, "\x1b"}}, {keys::kEscape}},
        KeyCase{"escape_then_key_later", {{0, "\x1b"}, {30, "x"}}, {keys::kEscape, "x"}},
        KeyCase{"two_escapes", {{0, "\x1b\x1b"}}, {keys::kEscape, keys::kEscape}},
        KeyCase{"escape_before_arrow", {{0, "\x1b\x1b[D"}}, {keys::kEscape, keys::kLeft}},
        KeyCase{"arrows_normal_mode",
                {{0, "\x1b[A\x1b[B\x1b[C\x1b[D"}},
                {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
        KeyCase{"arrows_application_mode",
                {{0, "\x1bOA\x1bOB\x1bOC\x1bOD"}},
                {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
        KeyCase{"home_end_forms",
                {{0, "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~"}},
                {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd, keys::kHome, keys::kEnd,
                 keys::kHome, keys::kEnd}},
        KeyCase{"editing_keys",
                {{0, "\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
                {keys::kInsert, keys::kDelete, keys::kPageUp, keys::kPageDown}},
        KeyCase{"function_keys",
                {{0, "\x1bOP\x1bOS\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[[A\x1b[[E"}},
                {kF1, keys::functionKey(4), kF1, kF5, kF6, kF10, kF1, kF5}},
        KeyCase{"split_arrow", {{0, "\x1b"}, {5, "["}, {10, "C"}}, {keys::kRight}},
        KeyCase{"split_vt_key", {{0, "\x1b[2"}, {100, "1~"}}, {kF10}},
        KeyCase{"keypad_digits", {{0, "\x1bOp\x1bOy\x1bOk"}}, {"0", "9", "+"}},
        KeyCase{"unknown_vt_key", {{0, "\x1b[99~q"}}, {"q"}},
        KeyCase{"f11_f12_dropped", {{0, "\x1b[23~\x1b[24~"}}, {}},
        KeyCase{
            "modified_keys_are_the_keys",
            {{0, "\x1b[1;5C\x1b[1;2A\x1b[3;3~\x1bO2P\x1b[1;2D\x1b[1;5D\x1b[1;3D"}},
            {keys::kRight, keys::kUp, keys::kDelete, kF1, keys::kLeft, keys::kLeft, keys::kLeft}},
        KeyCase{"reports_dropped", {{0, "\x1b[<0;12;5M\x1b[?1;2c\x1b[200~\x1b[I"}}, {}},
        KeyCase{"escape_and_key_at_once_are_two_keys",
                {{0,
                  "\x1b"
                  "x"}},
                {keys::kEscape, "x"}},
        KeyCase{"escape_then_enter_quickly", {{0, "\x1b\r"}}, {keys::kEscape, keys::kEnter}},
        KeyCase{
            "escape_then_enter_apart", {{0, "\x1b"}, {20, "\r"}}, {keys::kEscape, keys::kEnter}},
        KeyCase{"arrow_split_by_50ms", {{0, "\x1b"}, {50, "[D"}}, {keys::kLeft}},
        KeyCase{"arrow_split_three_ways", {{0, "\x1b"}, {40, "["}, {300, "D"}}, {keys::kLeft}},
        KeyCase{"escape_then_letters_after_the_wait",
                {{0, "\x1b"}, {150, "[D"}},
                {keys::kEscape, "[", "D"}},
        KeyCase{"unfinished_sequence_dropped", {{0, "\x1b[12"}}, {}},
        KeyCase{"sequence_cut_by_control", {{0, "\x1b[1\r"}}, {keys::kEnter}},
        KeyCase{"overlong_sequence_dropped", {{0, "\x1b[" + std::string(60, '1') + "~a"}}, {"a"}},
        KeyCase{"utf8_dropped_whole",
                {{0, "\xc3\xa9x\xe2\x82\xac"}, {5, "\xf0\x9f"}, {6, "\x98\x80y"}},
                {"x", "y"}},
        KeyCase{"broken_utf8",
                {{0,
                  "\xe2"
                  "a\x80"
                  "b"}},
                {"a", "b"}}));

TEST(Decoding, WaitsForMoreBytesAfterEscapeOnlyBriefly) {
  KeyDecoder decoder;
  std::vector<KeyCode> keys;
  const HostClock::time_point start{};
  decoder.feed("\x1b", start, keys);
  // An assertion that ends the test, since the next line dereferences the deadline.
  ASSERT_TRUE(decoder.deadline());
  EXPECT_EQ(*decoder.deadline(), start + KeyDecoder::kEscapeWait);
  decoder.expire(start + KeyDecoder::kEscapeWait - 1ms, keys);
  EXPECT_TRUE(keys.empty());
  // The wait ends at the deadline itself, not after it: one millisecond earlier gave no key.
  decoder.expire(start + KeyDecoder::kEscapeWait, keys);
  EXPECT_EQ(keys, std::vector<KeyCode>{keys::kEscape});
}

}  // namespace
}  // namespace ornament
