// The virtual text screen: 80x25 cells of a CP866 character and a PC colour attribute, the output window,
// the cursor (position and shape) and the current attribute. Drivers show it; tests read it.
#pragma once
#include <array>

#include "console/types.h"

namespace con {

inline constexpr int kCols = 80;
inline constexpr int kRows = 25;

struct Cell {
  u8 ch;
  u8 attr;
  bool operator==(const Cell&) const = default;
};

struct Screen {
  std::array<Cell, kCols * kRows> cells;
  u8 win_left, win_top, win_right, win_bottom;  // output window, absolute 1-based, corners included
  u8 cur_x, cur_y;                              // cursor, absolute 1-based
  u8 attr;                                      // current attribute for text output
  u8 cursor_start, cursor_end;                  // cursor shape in scan lines of the 8-line cell

  Cell& at(int x, int y) { return cells[(y - 1) * kCols + (x - 1)]; }
  const Cell& at(int x, int y) const { return cells[(y - 1) * kCols + (x - 1)]; }
  // A start line below the end line (or bit 5 of the start set) hides the cursor, as on a PC adapter.
  bool cursor_visible() const { return (cursor_start & 0x20) == 0 && cursor_start <= cursor_end; }
};

// The one screen of the process (reset_console in conio.h starts it afresh).
Screen& screen();

}  // namespace con
