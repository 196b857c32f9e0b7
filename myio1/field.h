// The single-line field editor, driven by a field descriptor.
#pragma once
#include "console/types.h"

namespace myio1 {
using con::i16;
using con::u8;

using handler_fn = i16 (*)(void*);

// Input filters, the values of field_rec::filter: the characters a field admits, in plain ASCII classes, so
// that codes from 128 up (the Cyrillic letters among them) pass only a field that admits everything. Any
// value not listed admits everything, as kFilterNone does.
inline constexpr u8 kFilterNone = 0;
inline constexpr u8 kFilterAlnum = 2;  // letters and digits
inline constexpr u8 kFilterLetters = 4;
inline constexpr u8 kFilterDigits = 8;
inline constexpr u8 kFilterHex = 16;     // hexadecimal digits
inline constexpr u8 kFilterNumber = 32;  // digits and the full stop
inline constexpr u8 kFilterCaps = 64;    // letters and digits, a small letter stored as its capital

inline constexpr u8 kNoFrame = 255;  // field_rec::frame: neither frame nor title

struct field_rec {
  u8 left;   // column of the box's left edge; the text starts at left + 2
  u8 top;    // row of the box's top edge; the text stands on row top + 1
  u8 width;  // width of the box's interior
  u8 frame_attr;
  u8 text_attr;  // text from the first key on, and the cleared interior row
  u8 title_attr;
  u8 frame;  // frame style 0 to 7, or kNoFrame
  const char* title;
  void* spare;
  char* buf;  // the edited text; receives the result on Enter (room for maxlen + 2 bytes)
  u8 maxlen;  // character positions, 1 to 127
  handler_fn on_enter;
  void* on_enter_arg;
  u8 insert;  // 0 types over, other values insert
  u8 strip_lead;
  u8 save;  // 1: the screen under the box is saved and restored
  u8 strip_allow;
  u8 filter;     // one of the input filters above
  u8 init_attr;  // the text as first shown
};

// Edits field->buf in place; 27 after Esc, 0 after Enter, Up or Down.
i16 edit1(field_rec* field);

}  // namespace myio1
