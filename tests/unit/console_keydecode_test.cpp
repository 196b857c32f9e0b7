// The key decoder: terminal byte sequences in, PC key codes out.
#include <gtest/gtest.h>

#include "console/keydecode.h"
#include "console/keys.h"

namespace {

using con::KeyDecoder;
using con::u16;

// Feeds the bytes (all at once, or one by one when split is set) and then, when `timeout` is set, reports
// that the Esc delay ran out.
std::vector<u16> decode(KeyDecoder& d, std::string_view bytes, bool timeout, bool split = false) {
  std::vector<u16> out;
  if (split) {
    for (char c : bytes) d.feed(static_cast<con::u8>(c), out);
  } else {
    d.feed(bytes, out);
  }
  if (timeout) d.timeout(out);
  return out;
}

std::vector<u16> decode(std::string_view bytes, bool timeout = false, bool split = false) {
  KeyDecoder d;
  return decode(d, bytes, timeout, split);
}

struct Case {
  const char* bytes;
  u16 key;
};

TEST(KeyDecoder, EachKeyOfTheProgramInEveryFormTerminalsSend) {
  const Case cases[] = {
      {"\r", con::kEnter},
      {" ", con::kSpace},
      {"\t", con::kTab},
      {"\x7f", con::kBackspace},
      {"\b", con::kBackspace},
      {"a", 0x1E61},
      {"A", 0x1E41},
      {"1", 0x0231},
      {"-", 0x0C2D},
      {"\x03", 0x2E03},
      {"\x1a", 0x2C1A},
      {"\x1c", 0x2B1C},
      {"\x1b[A", con::kUp},
      {"\x1bOA", con::kUp},
      {"\x1b[B", con::kDown},
      {"\x1bOB", con::kDown},
      {"\x1b[C", con::kRight},
      {"\x1bOC", con::kRight},
      {"\x1b[D", con::kLeft},
      {"\x1bOD", con::kLeft},
      {"\x1b[H", con::kHome},
      {"\x1bOH", con::kHome},
      {"\x1b[1~", con::kHome},
      {"\x1b[7~", con::kHome},
      {"\x1b[F", con::kEnd},
      {"\x1bOF", con::kEnd},
      {"\x1b[4~", con::kEnd},
      {"\x1b[8~", con::kEnd},
      {"\x1b[5~", con::kPgUp},
      {"\x1b[6~", con::kPgDn},
      {"\x1b[2~", con::kIns},
      {"\x1b[3~", con::kDel},
      {"\x1bOP", con::kF1},
      {"\x1b[11~", con::kF1},
      {"\x1b[[A", con::kF1},
      {"\x1bOQ", con::kF2},
      {"\x1b[[B", con::kF2},
      {"\x1bOR", con::kF3},
      {"\x1b[13~", con::kF3},
      {"\x1bOS", con::kF4},
      {"\x1b[[D", con::kF4},
      {"\x1b[15~", con::kF5},
      {"\x1b[[E", con::kF5},
      {"\x1b[17~", con::kF6},
      {"\x1b[18~", con::fkey(7)},
      {"\x1b[19~", con::fkey(8)},
      {"\x1b[20~", con::fkey(9)},
      {"\x1b[21~", con::kF10},
      {"\x1b[17;2~", con::kShiftF6},
      {"\x1b[1;5A", con::kCtrlUp},
      {"\x1b[1;5B", con::kCtrlDown},
      {"\x1b[5A", con::kCtrlUp},
      {"\x1bO5B", con::kCtrlDown},
      {"\x1bOa", con::kCtrlUp},
      {"\x1bOb", con::kCtrlDown},
      {"\x1bOM", con::kEnter},
  };
  for (const Case& c : cases) {
    for (bool split : {false, true}) {
      EXPECT_EQ(decode(c.bytes, false, split), std::vector<u16>{c.key})
          << testing::PrintToString(std::string(c.bytes)) << (split ? " byte by byte" : "");
    }
  }
}

TEST(KeyDecoder, TypedCyrillicBecomesItsCp866ByteOnItsKey) {
  // Д is CP866 132 on the L key (scan 0x26), д is 164; Ё and ё are on the key left of 1.
  EXPECT_EQ(decode("Дд"), (std::vector<u16>{0x2684, 0x26A4}));
  EXPECT_EQ(decode("Ёё", false, true), (std::vector<u16>{0x29F0, 0x29F1}));
  EXPECT_EQ(decode("Я"), std::vector<u16>{0x2C9F});
}

TEST(KeyDecoder, CharactersThatCp866LacksAndBrokenUtf8AreDropped) {
  const char* dropped[] = {
      "€",             // not in CP866
      "☺",             // a PC glyph of a control code: shown, never typed
      "😀",             // four bytes, not in CP866
      "\x80",          // stray continuation byte
      "\xc0\x80",      // overlong NUL
      "\xe0\x80\xb0",  // overlong
      "\xed\xa0\x80",  // surrogate
      "\xff",
  };
  for (const char* s : dropped) {
    EXPECT_EQ(decode(std::string(s) + "q"), std::vector<u16>{0x1071})
        << testing::PrintToString(std::string(s));
  }
  // A character broken off by the next byte, or by the end of input, is dropped and nothing else.
  EXPECT_EQ(decode("\xd0q"), std::vector<u16>{0x1071});
  EXPECT_EQ(decode("\xd0", true), std::vector<u16>{});
  EXPECT_EQ(decode(std::string_view("\x00q", 2)), std::vector<u16>{0x1071});
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  const char* unknown[] = {
      "\x1b[1;2A",  // Shift+Up
      "\x1b[1;3D",  // Alt+Left
      "\x1b[99~",
      "\x1b[23~",    // F11
      "\x1b[?1;2c",  // a terminal's answer to a query
      "\x1bO2P",
      "\x1bOx",
      "\x1b[[Z",
      "\x1b[Z",  // Shift+Tab
      "\x1bx",
      "\x1bX",
      "\x1b]",
      "\x1b\r",  // Alt with a key
      "\x1b\x7f",
      "\x1b"
      "д",
      "\x1b[200~",
  };
  for (const char* s : unknown) {
    for (bool split : {false, true}) {
      EXPECT_EQ(decode(std::string(s) + "q", false, split), std::vector<u16>{0x1071})
          << testing::PrintToString(std::string(s));
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheDelayAndNeverSwallowsWhatFollows) {
  KeyDecoder d;
  EXPECT_EQ(decode(d, "\x1b", false), std::vector<u16>{});
  EXPECT_TRUE(d.pending());
  EXPECT_EQ(decode(d, "", true), std::vector<u16>{con::kEsc});
  EXPECT_FALSE(d.pending());

  EXPECT_EQ(decode("\x1b\x1b", true), (std::vector<u16>{con::kEsc, con::kEsc}));
  EXPECT_EQ(decode("\x1b\x1b[A"), (std::vector<u16>{con::kEsc, con::kUp}));
  // Esc after the delay, then a key: both arrive.
  KeyDecoder e;
  decode(e, "\x1b", true);
  EXPECT_EQ(decode(e, "\x1bOA", false), std::vector<u16>{con::kUp});
}

TEST(KeyDecoder, UnfinishedSequenceIsDroppedAtTheDelayOrByAControlByte) {
  EXPECT_EQ(decode("\x1b[1;", true), std::vector<u16>{});
  EXPECT_EQ(decode("\x1bO", true), std::vector<u16>{});
  EXPECT_EQ(decode("\x1b[", true), std::vector<u16>{});  // Alt+[
  EXPECT_EQ(decode("\x1b[1\r"), std::vector<u16>{con::kEnter});
  EXPECT_EQ(decode("\x1b[1\x1b[B"), std::vector<u16>{con::kDown});
  EXPECT_EQ(decode("\x1b[12;\xd0\x94"), std::vector<u16>{0x2684});
  // An endless run of parameters ends as a swallowed sequence; what follows is read.
  EXPECT_EQ(decode("\x1b[" + std::string(100, '1') + "~q"), std::vector<u16>{0x1071});
}

TEST(KeyDecoder, TerminfoStringsAddToAndOverrideTheBuiltIns) {
  KeyDecoder d;
  d.add("\x1b[99~", con::kF5);
  d.add("\x1b[A", con::kCtrlUp);  // overrides
  d.add("\x7f", con::kDel);       // single bytes keep their meaning
  d.add("\x1b", con::kF1);        // so does a lone ESC
  EXPECT_EQ(decode(d, "\x1b[99~\x1b[A\x7f", false),
            (std::vector<u16>{con::kF5, con::kCtrlUp, con::kBackspace}));
  EXPECT_EQ(decode(d, "\x1b", true), std::vector<u16>{con::kEsc});
}

TEST(KeyDecoder, EightBitCharsetReadsHighBytesThroughItsMap) {
  KeyDecoder d;
  std::array<short, 128> map;
  map.fill(-1);
  map[0xE4 - 0x80] = 132;   // KOI8-R Д
  map[0xC4 - 0x80] = 164;   // KOI8-R д
  map[0x80 - 0x80] = 0x41;  // a mapping below 0x80 is no typed character
  d.set_high_byte_map(map);
  EXPECT_EQ(decode(d, "\xe4\xc4\x80\xa0q", false), (std::vector<u16>{0x2684, 0x26A4, 0x1071}));
  EXPECT_EQ(decode(d, "\x1b\xe4q", false), std::vector<u16>{0x1071});
}

}  // namespace
