// The PC key codes: every named key at the value a PC keyboard BIOS reports for it, and the key code of a
// typed character.
#include <gtest/gtest.h>

#include "console/keys.h"

namespace {

TEST(KeyCodes, EveryKeyConstantIsItsPcValue) {
  namespace scan = con::scan;
  struct Case {
    const char* name;
    con::u16 key, pc;
    int scan;  // the second code getch delivers for it; -1 for a key that types a character
  } cases[] = {
      {"Enter", con::kEnter, 0x1C0D, -1},
      {"Space", con::kSpace, 0x3920, -1},
      {"Esc", con::kEsc, 0x011B, -1},
      {"Tab", con::kTab, 0x0F09, -1},
      {"Backspace", con::kBackspace, 0x0E08, -1},
      {"Alt+keypad 4 5", con::kAltKeypad45, 0x002D, -1},
      {"Up", con::kUp, 0x4800, scan::kUp},
      {"Down", con::kDown, 0x5000, scan::kDown},
      {"Left", con::kLeft, 0x4B00, scan::kLeft},
      {"Right", con::kRight, 0x4D00, scan::kRight},
      {"Home", con::kHome, 0x4700, scan::kHome},
      {"End", con::kEnd, 0x4F00, scan::kEnd},
      {"PgUp", con::kPgUp, 0x4900, scan::kPgUp},
      {"PgDn", con::kPgDn, 0x5100, scan::kPgDn},
      {"Ins", con::kIns, 0x5200, scan::kIns},
      {"Del", con::kDel, 0x5300, scan::kDel},
      {"Ctrl+Up", con::kCtrlUp, 0x8D00, scan::kCtrlUp},
      {"Ctrl+Down", con::kCtrlDown, 0x9100, scan::kCtrlDown},
      {"F1", con::kF1, 0x3B00, scan::kF1},
      {"F2", con::kF2, 0x3C00, scan::kF2},
      {"F3", con::kF3, 0x3D00, scan::kF3},
      {"F4", con::kF4, 0x3E00, scan::kF4},
      {"F5", con::kF5, 0x3F00, scan::kF5},
      {"F6", con::kF6, 0x4000, scan::kF6},
      {"F7", con::fkey(7), 0x4100, 65},
      {"F8", con::fkey(8), 0x4200, 66},
      {"F9", con::fkey(9), 0x4300, 67},
      {"F10", con::kF10, 0x4400, scan::kF10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.key, c.pc) << c.name;
    if (c.scan >= 0) {
      EXPECT_EQ(c.pc, c.scan << 8) << c.name << ": its getch code";
    }
  }
}

TEST(KeyCodes, CharactersCarryTheScanCodeOfTheirKey) {
  EXPECT_EQ(con::key_for_char('a'), 0x1E61);
  EXPECT_EQ(con::key_for_char('A'), 0x1E41);
  EXPECT_EQ(con::key_for_char('-'), 0x0C2D);  // never the key code that ends the bar
  EXPECT_EQ(con::key_for_char(' '), con::kSpace);
  EXPECT_EQ(con::key_for_char(3), 0x2E03);    // Ctrl+C
  EXPECT_EQ(con::key_for_char(132), 0x2684);  // Д on the L key
  EXPECT_EQ(con::key_for_char(13), con::kEnter);
}

}  // namespace
