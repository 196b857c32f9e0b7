// Screen cells, filled rectangles, the highlight run, shadows and framed boxes, and the screen size.
#pragma once
#include "console/types.h"

namespace myio1 {
using con::i16;
using con::u16;
using con::u8;

extern u8 maxx, maxy;  // screen width and height, set at start-up

constexpr u8 c2a(u8 fg, u8 bg) {
  return static_cast<u8>(fg + 16 * bg);
}

void put_ch(u8 x, u8 y, u8 attr, u8 ch);
void put_str(u8 x, u8 y, const char* text, u8 attr);
void fill_win(u8 x1, u8 y1, u8 x2, u8 y2, u8 ch, u8 attr);
void mark(u8 x, u8 y, u8 attr, u8 len);
void shadow(u8 x1, u8 y1, u8 x2, u8 y2);
void textbar(u8 x1, u8 y1, u8 x2, u8 y2, u8 style, u8 attr);

// Empties the key queue, sets maxx/maxy to 80x25 and the yes/no boxes' hints to their default, as at the
// start of a run.
void reset_toolkit();

}  // namespace myio1
