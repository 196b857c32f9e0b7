// The block: marking a rectangle of log cells in the mask and shifting its contents a line up or down.
#include "logbook/block.h"

#include <cstring>

namespace logbook {

Block g_block;

namespace {
u8& cell(int line, int col) {
  return g_block.cells[static_cast<std::size_t>(line) * 5 + col];
}

// Copies column j of line `from` over the same column of line `to`.
void copy_col(int from, int to, int j) {
  std::memcpy(g_log.lines[to]->s + txt[j], g_log.lines[from]->s + txt[j],
              static_cast<std::size_t>(wid[j] + 1));
}

// The number of lines the moves work on, never more than the mask has rows.
int lines() {
  return g_log.count < kMaxLines ? g_log.count : kMaxLines;
}
// Whether column j of lines `from` and `to` hold the same characters.
bool same_col(int from, int to, int j) {
  return std::memcmp(g_log.lines[to]->s + txt[j], g_log.lines[from]->s + txt[j],
                     static_cast<std::size_t>(wid[j] + 1)) == 0;
}
}  // namespace

i16 overwritten_by_move(bool up) {
  if (g_block.state != kFixed) return -1;
  const int n = lines();
  const int step = up ? -1 : 1;
  const int edge = up ? 0 : n - 1;  // where a block's row falls off the log
  for (int k = 0; k < n; ++k) {
    const int to = up ? k : n - 1 - k, from = to - step;  // the lines from the top (or from the bottom)
    if (from < 0 || from >= n) continue;
    for (int j = 0; j < 5; ++j) {
      // The cell's characters move on with the block when it is a block cell and not on the edge.
      const bool moves_on = cell(to, j) != 0 && to != edge;
      if (cell(from, j) != 0 && !moves_on && !same_col(from, to, j)) return static_cast<i16>(to);
    }
  }
  return -1;
}

void init() {
  g_block.cells.fill(0);
}

void ms() {
  init();
  for (int i = g_block.top; i <= g_block.bottom && i < kMaxLines; ++i) {
    if (i < 0) continue;
    for (int j = g_block.left; j <= g_block.right && j < 5; ++j) cell(i, j) = 1;
  }
}

void moveup() {
  if (g_block.state != kFixed) return;
  int n = lines();
  // From the top down, so that each line is copied up before the line below overwrites it.
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < 5; ++j) {
      if (cell(i, j)) copy_col(i, i - 1, j);
      cell(i - 1, j) = cell(i, j);
    }
  if (n > 0)
    for (int j = 0; j < 5; ++j) cell(n - 1, j) = 0;
  g_log.unsaved = 1;
}

void movedown() {
  if (g_block.state != kFixed) return;
  int n = lines();
  // From the bottom up, so that each line is copied down before the line above overwrites it.
  for (int i = n - 2; i >= 0; --i)
    for (int j = 0; j < 5; ++j) {
      if (cell(i, j)) copy_col(i, i + 1, j);
      cell(i + 1, j) = cell(i, j);
    }
  for (int j = 0; j < 5; ++j) cell(0, j) = 0;
  g_log.unsaved = 1;
}

}  // namespace logbook
