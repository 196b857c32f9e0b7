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

// Every member starts at zero or null, so that a record names only what it sets.
struct field_rec {
  u8 left = 0;   // column of the box's left edge; the text starts at left + 2
  u8 top = 0;    // row of the box's top edge; the text stands on row top + 1
  u8 width = 0;  // width of the box's interior
  u8 frame_attr = 0;
  u8 text_attr = 0;  // text from the first key on, and the cleared interior row
  u8 title_attr = 0;
  u8 frame = 0;  // frame style 0 to 7, or kNoFrame
  const char* title = nullptr;
  void* spare = nullptr;
  char* buf = nullptr;  // the edited text; receives the result on Enter (room for maxlen + 2 bytes)
  u8 maxlen = 0;        // character positions, 1 to 127
  handler_fn on_enter = nullptr;
  void* on_enter_arg = nullptr;
  u8 insert = 0;  // 0 types over, other values insert
  u8 strip_lead = 0;
  u8 save = 0;  // 1: the screen under the box is saved and restored
  u8 strip_allow = 0;
  u8 filter = 0;     // one of the input filters above
  u8 init_attr = 0;  // the text as first shown
};

// Edits field->buf in place; 27 after Esc, 0 after Enter, Up or Down.
i16 edit1(field_rec* field);

}  // namespace myio1
