// The block: marking a rectangle of log cells in the mask and shifting its contents a line up or down.
#include "logbook/block.h"

#include <cstring>

namespace logbook {

std::array<u8, kMaxLines * 5> mask{};
u8 flag = kNoBlock, x1 = 0, x2 = 0;
i16 y1 = 0, y2 = 0;

namespace {
u8& cell(int line, int col) {
  return mask[static_cast<std::size_t>(line) * 5 + col];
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
}  // namespace

void init() {
  mask.fill(0);
}

void ms() {
  init();
  for (int i = y1; i <= y2 && i < kMaxLines; ++i) {
    if (i < 0) continue;
    for (int j = x1; j <= x2 && j < 5; ++j) cell(i, j) = 1;
  }
}

void moveup() {
  if (flag != kFixed) return;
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
  if (flag != kFixed) return;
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
