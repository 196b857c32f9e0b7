// The block: a rectangle of log cells marked with F4 and moved up and down the log.
#pragma once
#include <array>

#include "logbook/log.h"

namespace logbook {

// The states of flag.
inline constexpr u8 kNoBlock = 0;
inline constexpr u8 kMarking = 1;  // the block follows the cursor from its anchor
inline constexpr u8 kFixed = 3;    // frozen: the mask alone tells the block, which can now be moved

extern std::array<u8, kMaxLines * 5> mask;  // cell of line i, column j at i * 5 + j
extern u8 flag;                             // kNoBlock, kMarking or kFixed
extern u8 x1, x2;                           // first and last column
extern i16 y1, y2;                          // first and last line

void init();
void ms();
void moveup();
void movedown();

}  // namespace logbook
