// Screen cells, frames and shadows, the highlight bar, the cursor, blank handling, the push-back key queue
// and the yes/no box.
#pragma once
#include <array>
#include <cstddef>

#include "console/types.h"

namespace myio1 {
using con::i16;
using con::u16;
using con::u8;

extern u8 maxx, maxy;               // screen width and height, set at start-up
extern std::array<u16, 10> keybuf;  // push-back key queue; slot 0 is the front, 0 marks an empty slot

constexpr u8 c2a(u8 fg, u8 bg) {
  return static_cast<u8>(fg + 16 * bg);
}

void put_ch(u8 x, u8 y, u8 attr, u8 ch);
void put_str(u8 x, u8 y, const char* text, u8 attr);
void fill_win(u8 x1, u8 y1, u8 x2, u8 y2, u8 ch, u8 attr);
void mark(u8 x, u8 y, u8 attr, u8 len);
void shadow(u8 x1, u8 y1, u8 x2, u8 y2);
void textbar(u8 x1, u8 y1, u8 x2, u8 y2, u8 style, u8 attr);
void cur_on();
void cur_off();
u8 lastch(const char* text);
// Whether two texts, each read up to its NUL but at most its size, are the same but for their trailing
// blanks (and control characters, as lastch counts them): a field ended without a change of text.
bool same_text(const char* a, std::size_t a_size, const char* b, std::size_t b_size);
void lefts(char* text);
void strcut(int n, const char* src, char* rest, char* head);
i16 myungetch(u16 key);
u16 mybioskey();
i16 message(u8 x, u8 y, const char* text);

// Empties the key queue and sets maxx/maxy to 80x25, as at the start of a run.
void reset_toolkit();

}  // namespace myio1
