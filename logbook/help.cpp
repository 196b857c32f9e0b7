// The editor's help window: the keys, shown over the editor until a key is pressed.
#include "logbook/help.h"

#include <array>

#include "console/alloc.h"
#include "console/conio.h"
#include "console/screen.h"
#include "console/types.h"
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
  if (con::getch() == 0) con::getch();  // an extended key goes whole
  con::window(1, 1, 80, 25);
  myio1::cur_on();
  con::puttext(1, 1, 80, 25, under.get());
}

}  // namespace logbook
