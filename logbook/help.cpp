// The editor's help window: the keys, shown over the editor until a key is pressed; beside it, in the
// editor's background on either side of its box, the keys the window does not name.
#include "logbook/help.h"

#include <array>
#include <cstring>

#include "console/alloc.h"
#include "console/conio.h"
#include "console/screen.h"
#include "console/types.h"
#include "logbook/status_line.h"
#include "myio1/cells.h"
#include "myio1/cursor_text.h"

namespace logbook {

namespace {
constexpr std::array<const char*, 9> kHelp = {
    " F1  - Help Window ",
    " F2  - Save current log ",
    " F3  - Load existing file ",
    " F4  - Mark block / fix block ",
    " F5  - Unmark fixed block ",
    " F6  - Renum next qso in log ",
    " F10 - exit",
    " Ctrl+Up arrow move  block Up",
    " Ctrl+Down arrow move block Down",
};

// The further keys, rows 9 to 19 beside the window: columns 2 to 17 left of the editor's box, 63 to 79
// right of it.
constexpr int kMoreTop = 9;
constexpr std::array<const char*, 11> kMoreLeft = {
    " More keys:",
    "",
    " Shift+F6 - Sent",
    "  of every later",
    "  line anew",
    " Ctrl+Z - undo a",
    "  change, step",
    "  by step",
    " Ctrl+Y - delete",
    "  the line",
    "",
};
constexpr std::array<const char*, 11> kMoreRight = {
    " Typed in Call:", "", " ZEBU - dupe",     "  check on/off",  " DUP0..DUP9 -",   "  dupe window",
    "  in minutes",    "", " Esc at Save ? -", "  back, nothing", "  saved/dropped",
};

// A panel of rows, each padded to the width, white on blue; drawn through a buffer on the stack.
template <std::size_t N>
void panel(int left, int right, const std::array<const char*, N>& rows, con::u8 attr) {
  const int w = right - left + 1;
  std::array<unsigned char, 2 * 80> cells;
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t n = std::strlen(rows[i]);
    for (int x = 0; x < w; ++x) {
      cells[2 * x] = static_cast<unsigned char>(static_cast<std::size_t>(x) < n ? rows[i][x] : ' ');
      cells[2 * x + 1] = attr;
    }
    const int y = kMoreTop + static_cast<int>(i);
    con::puttext(left, y, right, y, cells.data());
  }
}
}  // namespace

void help() {
  auto under = con::zalloc_owned(2 * con::kCols * con::kRows);
  if (!under) {
    con::cputs("Error!");
    return;
  }
  con::gettext(1, 1, 80, 25, under.get());
  const con::u8 attr = myio1::c2a(15, 1);
  myio1::textbar(21, 9, 58, 19, 5, attr);
  myio1::put_str(37, 9, " HELP ", attr);
  con::window(22, 10, 57, 18);
  con::textattr(attr);
  con::clrscr();
  myio1::cur_off();
  // Column 23 and rows 10 to 18, inside the window that starts at column 22, row 10.
  for (std::size_t i = 0; i < kHelp.size(); ++i) {
    con::gotoxy(2, static_cast<int>(i) + 1);
    con::cputs(kHelp[i]);
  }
  if (g_status.on) {
    panel(2, 17, kMoreLeft, attr);
    panel(63, 79, kMoreRight, attr);
  }
  if (con::getch() == 0) con::getch();  // an extended key goes whole
  con::window(1, 1, 80, 25);
  myio1::cur_on();
  con::puttext(1, 1, 80, 25, under.get());
}

}  // namespace logbook
