// The log editor's screen: the frames and the column header, the earlier lines (printlog) and the input
// row (printcur).
#include "logbook/editor_screen.h"

#include <array>
#include <cstring>

#include "console/conio.h"
#include "console/screen.h"
#include "logbook/block.h"
#include "logbook/entry.h"
#include "myio1/cells.h"
#include "myio1/cursor_text.h"

namespace logbook {

namespace {
using myio1::c2a;

constexpr u8 kBack = c2a(7, 1);    // the shaded background
constexpr u8 kFrame = c2a(14, 1);  // frames, texts and the earlier lines
constexpr u8 kInput = c2a(15, 3);  // the input row
constexpr u8 kBlock = c2a(1, 15);  // cells of the block
constexpr char kHeader[] = "   NN   Time    Call    Received    Sent   ";
constexpr int kLeft = 20;     // the log area's left edge; a column starts at its win entry past it
constexpr int kTopRow = 8;    // the highest of the fifteen rows of earlier lines
constexpr int kEarlier = 14;  // rows above the row just over the input row

// Writes len bytes of s as cells from (x, y), each byte shown as its glyph: a line read from a file may
// hold any byte, and none of them moves the cursor or stops the text.
void put_cells(int x, int y, const char* s, int len, u8 attr) {
  std::array<unsigned char, 2 * con::kCols> buf;
  if (len <= 0 || len > con::kCols) return;
  for (int i = 0; i < len; ++i) {
    buf[2 * i] = static_cast<unsigned char>(s[i]);
    buf[2 * i + 1] = attr;
  }
  con::puttext(x, y, x + len - 1, y, buf.data());
}

// Line n on a screen row, its columns outside the block in `outside`.
void put_line(i16 n, int row, u8 outside) {
  const log_line* l = g_log.lines[n];
  if (l == nullptr) return;
  for (int j = 0; j < 5; ++j) {
    u8 attr = g_block.cells[static_cast<std::size_t>(n) * 5 + j] ? kBlock : outside;
    put_cells(kLeft + win[j], row, l->s + txt[j], wid[j] + 1, attr);
  }
}
}  // namespace

void draw_editor() {
  myio1::fill_win(1, 1, 80, 25, 0xB0, kBack);
  myio1::textbar(1, 1, 80, 25, 4, kFrame);
  myio1::textbar(18, 5, 62, 7, 2, kFrame);
  myio1::textbar(18, 5, 62, 24, 1, kFrame);  // its top edge covers the header box's
  myio1::put_ch(18, 7, kFrame, 0xC7);
  myio1::put_ch(62, 7, kFrame, 0xB6);
  con::window(19, 8, 61, 23);
  con::textattr(kFrame);
  con::clrscr();
  con::window(1, 1, 80, 25);
  const char* value = g_entry.call + kCallValue;
  put_cells(38, 3, value, static_cast<int>(strnlen(value, kCallSize - kCallValue - 1)), kFrame);
  con::gotoxy(19, 6);
  con::textattr(kFrame);
  con::cputs(kHeader);
  myio1::fill_win(kLeft, kInputRow, kLeft + 39, kInputRow, ' ', kInput);
}

void printlog(i16 n) {
  myio1::cur_off();
  int k = n < kEarlier ? n : kEarlier;
  if (n < kEarlier) {
    int blank_rows = kEarlier - n;
    myio1::fill_win(kLeft, kTopRow, kLeft + 40, static_cast<u8>(kTopRow + blank_rows - 1), ' ', kFrame);
  }
  for (int i = 0; i <= k; ++i) put_line(static_cast<i16>(n - i), kInputRow - 1 - i, kFrame);
  myio1::cur_on();
}

void printcur(i16 n) {
  myio1::cur_off();
  put_line(n, kInputRow, kInput);
  myio1::cur_on();
}

}  // namespace logbook
