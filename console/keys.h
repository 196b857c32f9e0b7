// PC keyboard key codes: scan code in the high byte, character in the low byte, as the keyboard BIOS reports
// a keystroke. Read as single characters, an extended key arrives as 0 followed by its scan code.
#pragma once
#include "console/types.h"

namespace con {

inline constexpr u16 kEnter = 0x1C0D;
inline constexpr u16 kSpace = 0x3920;
inline constexpr u16 kEsc = 0x011B;
inline constexpr u16 kTab = 0x0F09;
inline constexpr u16 kBackspace = 0x0E08;
inline constexpr u16 kUp = 0x4800;
inline constexpr u16 kDown = 0x5000;
inline constexpr u16 kLeft = 0x4B00;
inline constexpr u16 kRight = 0x4D00;
inline constexpr u16 kHome = 0x4700;
inline constexpr u16 kEnd = 0x4F00;
inline constexpr u16 kPgUp = 0x4900;
inline constexpr u16 kPgDn = 0x5100;
inline constexpr u16 kIns = 0x5200;
inline constexpr u16 kDel = 0x5300;
inline constexpr u16 kCtrlUp = 0x8D00;
inline constexpr u16 kCtrlDown = 0x9100;
// Ctrl+Y and Ctrl+Z: the control characters 25 and 26 with the scan codes of Y and Z.
inline constexpr u16 kCtrlY = 0x1519;
inline constexpr u16 kCtrlZ = 0x2C1A;
inline constexpr u16 kCtrlC = 0x2E03;
// F1 to F10: scan codes 59 to 68.
constexpr u16 fkey(int n) {
  return static_cast<u16>((58 + n) << 8);
}
inline constexpr u16 kF1 = fkey(1);
inline constexpr u16 kF2 = fkey(2);
inline constexpr u16 kF3 = fkey(3);
inline constexpr u16 kF4 = fkey(4);
inline constexpr u16 kF5 = fkey(5);
inline constexpr u16 kF6 = fkey(6);
inline constexpr u16 kF10 = fkey(10);
// Shift+F1 to Shift+F10 have the scan codes 84 to 93; the editor knows Shift+F6.
inline constexpr u16 kShiftF6 = 0x5900;
// Alt with 4 and 5 on the numeric keypad: the character '-' with scan code 0.
inline constexpr u16 kAltKeypad45 = 0x002D;

// Second codes of extended keys, as getch delivers them after the 0.
namespace scan {
inline constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF10 = 68, kShiftF6 = 89;
inline constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                     kPgDn = 81, kIns = 82, kDel = 83, kCtrlUp = 141, kCtrlDown = 145;
}  // namespace scan

// The key code a PC keyboard gives for a character: its key's scan code in the high byte (printable ASCII,
// control characters typed with Ctrl, and the CP866 Cyrillic letters on the Russian layout); a character
// that no key makes keeps scan code 0.
u16 key_for_char(u8 ch);

}  // namespace con
