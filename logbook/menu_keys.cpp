// The page of the menus' keys, drawn where the menus leave the screen's background (below the pull-downs,
// which end on row 6) and taken away with the key that closes it.
#include "logbook/menu_keys.h"

#include <array>

#include "base/cp866.h"
#include "console/conio.h"
#include "console/saved_rect.h"
#include "logbook/status_line.h"
#include "myio1/cells.h"
#include "myio1/cursor_text.h"

namespace logbook {

namespace {
using con::cp866_text;

// The box: (12, 9) to (69, 22), its text from column 14 on rows 10 to 21.
constexpr int kLeft = 12, kTop = 9, kRight = 69, kBottom = 22;
constexpr std::array<const char*, 12> kPage = {
    "Left, Right - along the bar; the menu under it opens",
    "Up, Down    - within a menu",
    "Enter       - choose; on the bar: open the menu again",
    "Esc         - close the menu",
    cp866_text<"Open - F3   - runs the entry of Заявка used last">,
    cp866_text<"Отчет       - Enter opens the log editor, where F1">,
    "              shows its keys; reached by Left or Right,",
    "              it takes two presses to leave",
    cp866_text<"Выход       - Enter ends the program">,
    cp866_text<"In a question's box: Y or Д - yes, any other key - no;">,
    "Esc at a save question goes back, nothing saved",
    "Any key closes this page",
};
}  // namespace

void menu_keys() {
  if (!g_status.on) return;  // the screens as they were before the page, for the tests that compare
  // The box, its shadow, and a cell more each way; without memory for the copy the page is not shown.
  con::SavedRect under(kLeft, kTop, kRight + 2, kBottom + 2);
  if (!under.ok()) return;
  con::text_info before;
  con::gettextinfo(&before);
  con::window(1, 1, 80, 25);
  const con::u8 attr = myio1::c2a(15, 1);
  myio1::textbar(kLeft, kTop, kRight, kBottom, 5, attr);
  myio1::put_str(35, kTop, " MENU KEYS ", attr);
  myio1::fill_win(kLeft + 1, kTop + 1, kRight - 1, kBottom - 1, ' ', attr);
  for (std::size_t i = 0; i < kPage.size(); ++i)
    myio1::put_str(kLeft + 2, static_cast<con::u8>(kTop + 1 + i), kPage[i], attr);
  // The window, the cursor and the colour as they were, also while the page is up.
  con::window(before.winleft, before.wintop, before.winright, before.winbottom);
  con::gotoxy(before.curx, before.cury);
  con::textattr(before.attribute);
  if (con::getch() == 0) con::getch();  // an extended key goes whole
  under.restore();
}

}  // namespace logbook
