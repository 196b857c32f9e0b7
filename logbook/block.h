// The block: a rectangle of log cells marked with F4 and moved up and down the log.
#pragma once
#include <array>

#include "logbook/log.h"

namespace logbook {

// The states of the block.
inline constexpr u8 kNoBlock = 0;
inline constexpr u8 kMarking = 1;  // the block follows the cursor from its anchor
inline constexpr u8 kFixed = 3;    // frozen: the mask alone tells the block, which can now be moved

// The block of the run: g_block.
struct Block {
  std::array<u8, kMaxLines * 5> cells{};  // `mask`: 1 for a cell in the block; line i, column j at i * 5 + j
  u8 state = kNoBlock;                    // `flag`: kNoBlock, kMarking or kFixed
  u8 left = 0, right = 0;                 // `x1`, `x2`: the first and the last column
  i16 top = 0, bottom = 0;                // `y1`, `y2`: the first and the last line
};
extern Block g_block;

void init();
void ms();
void moveup();
void movedown();

// The line whose characters the next move up (or down) would lose: a cell outside the block that the
// block's cell copies over, or the block's edge row on the log's first (or last) line, which falls off;
// only where the copy changes a character. The one nearest the move's end of the log when there are more;
// -1: none, and always unless the block is fixed.
i16 overwritten_by_move(bool up);

}  // namespace logbook
