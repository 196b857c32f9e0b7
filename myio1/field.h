// The single-line field editor, driven by a field descriptor.
#pragma once
#include "console/types.h"

namespace myio1 {
using con::i16;
using con::u8;

using handler_fn = i16 (*)(void*);

struct field_rec {
  u8 left;   // column of the box's left edge; the text starts at left + 2
  u8 top;    // row of the box's top edge; the text stands on row top + 1
  u8 width;  // width of the box's interior
  u8 frame_attr;
  u8 text_attr;  // text from the first key on, and the cleared interior row
  u8 title_attr;
  u8 frame;  // frame style 0 to 7; 255 for no frame and no title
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
  u8 filter;     // 2, 4, 8, 16, 32, 64 or any other value for every character
  u8 init_attr;  // the text as first shown
};

// Edits field->buf in place; 27 after Esc, 0 after Enter, Up or Down.
i16 edit1(field_rec* field);

}  // namespace myio1
