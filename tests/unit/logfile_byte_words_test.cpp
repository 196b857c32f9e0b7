// The eight-bytes-at-once tests against their one-byte definitions: every byte value at every place of a
// word, among neighbours that would carry or borrow into it if a test let them.
#include <gtest/gtest.h>

#include <cstring>

#include "logfile/byte_words.h"

namespace {

namespace words = logfile::words;

// The mask a test should give for a word: the high bit of each byte for which `pass` holds.
template <class Pass>
std::uint64_t expected(const unsigned char (&bytes)[8], Pass pass) {
  unsigned char m[8];
  for (int i = 0; i < 8; ++i) m[i] = pass(bytes[i]) ? 0x80 : 0;
  return words::load(reinterpret_cast<const char*>(m));
}

TEST(ByteWords, EachTestNamesExactlyTheBytesThatPass) {
  const unsigned char fillers[] = {0x00, 0x01, 0x0A, 0x0D, 0x2F, '0', '9', 0x3A, 0x7F, 0x80, 0xFF};
  for (unsigned char filler : fillers) {
    for (int place = 0; place < 8; ++place) {
      for (int b = 0; b < 256; ++b) {
        unsigned char bytes[8];
        std::memset(bytes, filler, sizeof bytes);
        bytes[place] = static_cast<unsigned char>(b);
        const std::uint64_t w = words::load(reinterpret_cast<const char*>(bytes));
        SCOPED_TRACE(testing::Message() << "filler " << int{filler} << ", byte " << b << " at " << place);
        ASSERT_EQ(words::zero_bytes(w), expected(bytes, [](unsigned char c) { return c == 0; }));
        ASSERT_EQ(words::bytes_equal(w, '\r'), expected(bytes, [](unsigned char c) { return c == '\r'; }));
        ASSERT_EQ(words::bytes_below(w, 0x0E), expected(bytes, [](unsigned char c) { return c < 0x0E; }));
        ASSERT_EQ(words::bytes_below(w, 0x80), expected(bytes, [](unsigned char c) { return c < 0x80; }));
        ASSERT_EQ(words::non_digits(w), expected(bytes, [](unsigned char c) { return c < '0' || c > '9'; }));
        if (std::uint64_t m = words::bytes_equal(w, static_cast<unsigned char>(b))) {
          ASSERT_EQ(words::first_byte(m), filler == b ? 0 : place);
        }
      }
    }
  }
}

}  // namespace
