// The one-line yes/no box.
#pragma once
#include "console/types.h"

namespace myio1 {
using con::i16;
using con::u8;

// The box at (x, y) with text; 1 for Y or Д (either case), 0 for any other key, Enter and Esc included.
// A box that asks nothing, shown until a key.
i16 message(u8 x, u8 y, const char* text);

// The same box for a yes/no question, with the keys that answer it told beside it: "Y/Д - yes, any other
// key - no".
i16 question(u8 x, u8 y, const char* text);

// The same box for a question that Esc takes back: yes for Y or Д (either case), cancel for Esc, no for any
// other key; told beside it as "Y/Д - yes, Esc - cancel, any other key - no".
enum class Answer { no, yes, cancel };
Answer ask(u8 x, u8 y, const char* text);

// Where a question's key hint goes. By default in the row under the box's shadow, from the column after
// its left edge, a blank on either side, and only where every one of those cells holds the screen's
// background (the light shade, grey on blue); a screen with a place of its own for it (the log editor's
// status line) sets `show`, which gets the hint when the box is drawn and null when it is gone. Null puts the
// default back.
void set_hint_place(void (*show)(const char* hint));

// Whether questions tell their keys at all; false: the box alone (tests compare the two).
extern bool g_box_hints;

}  // namespace myio1
