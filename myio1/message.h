// The one-line yes/no box.
#pragma once
#include "console/types.h"

namespace myio1 {
using con::i16;
using con::u8;

i16 message(u8 x, u8 y, const char* text);

}  // namespace myio1
