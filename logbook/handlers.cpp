// The three handlers that belong to the menu tree itself: Отчет opens the log editor, "Open - F3" steers the
// menus to the call sign, Выход offers to save and ends the program.
#include "logbook/handlers.h"

#include "console/conio.h"
#include "console/keys.h"
#include "logbook/editor.h"
#include "logbook/log_file.h"
#include "myio1/cursor_text.h"
#include "myio1/keyqueue.h"
#include "myio1/message.h"

namespace logbook {

i16 editor(void*) {
  // Runs as soon as the bar arrives here: only Enter opens the editor, any other key is used up.
  if (myio1::mybioskey() != con::kEnter) return 0;
  return edit();
}

i16 newfile(void*) {
  // Read back as Right, Right, Enter: through Команда to Заявка, whose current entry then runs.
  myio1::myungetch(con::kEnter);
  myio1::myungetch(con::kRight);
  myio1::myungetch(con::kRight);
  return 0;
}

i16 quit(void*) {
  u16 key = myio1::mybioskey();
  // Left and Right walk the bar on; Alt+keypad 45 ends the bar; other keys leave the highlight here.
  if (key != con::kEnter) return static_cast<i16>(key);
  if (g_log.count > 0 && g_log.unsaved == 1 &&
      myio1::message(25, 5, " Log is not saved. Save it now ? ") == 1 && savelog().failed()) {
    return 0;  // the save failed: stay, so that the log can still be saved
  }
  allfree(g_log.count);
  g_log.count = 0;
  con::clrscr();
  con::textcolor(7);
  con::textbackground(0);
  myio1::cur_on();
  con::exit_process(0);
}

}  // namespace logbook
