// The one-line yes/no box.
#pragma once
#include "console/types.h"

namespace myio1 {
using con::i16;
using con::u8;

// The box at (x, y) with text; 1 for Y or Д (either case), 0 for any other key, Enter and Esc included.
i16 message(u8 x, u8 y, const char* text);

// The same box for a question that Esc takes back: yes for Y or Д (either case), cancel for Esc, no for any
// other key.
enum class Answer { no, yes, cancel };
Answer ask(u8 x, u8 y, const char* text);

}  // namespace myio1
