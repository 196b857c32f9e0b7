#include <gtest/gtest.h>

#include <string>

#include "base/shown_name.h"

namespace {

struct Case {
  std::string name;
  std::string shown;
};

TEST(ShownName, ControlBytesAndBrokenUtf8AreEscapedAndTheRestKept) {
  const Case cases[] = {
      {"RK3A.log", "RK3A.log"},
      {"\xd0\xa0\xd0\x9a"
       "3\xd0\x90.log",
       "\xd0\xa0\xd0\x9a"
       "3\xd0\x90.log"},                                     // Cyrillic as it is
      {"a\x1b[2Jb", "a\\x1b[2Jb"},                           // ESC
      {"t\x1b]0;owned\x07.log", "t\\x1b]0;owned\\x07.log"},  // OSC with BEL
      {"line\nforged", "line\\x0aforged"},
      {"cr\rtab\t", "cr\\x0dtab\\x09"},
      {"del\x7f", "del\\x7f"},
      {"c1\xc2\x9b"
       "x",
       "c1\\xc2\\x9bx"},                                   // U+009B, the one-byte CSI of 8-bit terminals
      {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},                    // U+00A0 is no control
      {"bad\xff\xfe", "bad\\xff\\xfe"},                    // never UTF-8
      {"cut\xd0", "cut\\xd0"},                             // a sequence cut at the end
      {"over\xc0\xaf", "over\\xc0\\xaf"},                  // overlong '/'
      {"sur\xed\xa0\x80", "sur\\xed\\xa0\\x80"},           // a surrogate
      {"big\xf4\x90\x80\x80", "big\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
      {"emoji\xf0\x9f\x93\xbb", "emoji\xf0\x9f\x93\xbb"},
      {std::string("nul\0x", 5), "nul\\x00x"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::shown_name(c.name), c.shown) << c.shown;
}

}  // namespace
