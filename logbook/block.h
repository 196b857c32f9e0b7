// The block: a rectangle of log cells marked with F4 and moved up and down the log.
#pragma once
#include <array>

#include "logbook/log.h"

namespace logbook {

extern std::array<u8, kMaxLines * 5> mask;  // cell of line i, column j at i * 5 + j
extern u8 flag;                             // 0 no block, 1 marking, 3 fixed
extern u8 x1, x2;                           // first and last column
extern i16 y1, y2;                          // first and last line

void init();
void ms();
void moveup();
void movedown();

}  // namespace logbook
