// The push-back key queue through which handlers steer the menus.
#pragma once
#include <array>

#include "console/types.h"

namespace myio1 {
using con::i16;
using con::u16;

extern std::array<u16, 10> keybuf;  // slot 0 is the front, 0 marks an empty slot

i16 myungetch(u16 key);
u16 mybioskey();

}  // namespace myio1
