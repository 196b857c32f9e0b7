// The handlers that belong to the menu tree itself: Отчет opens the log editor, "Open - F3" steers the
// menus to the call sign, Выход offers to save and ends the program; and the call sign's, which switches
// logs.
#include "logbook/handlers.h"

#include <cstring>

#include "console/conio.h"
#include "console/keys.h"
#include "logbook/editor.h"
#include "logbook/entry.h"
#include "logbook/log_file.h"
#include "logbook/menu_keys.h"
#include "myio1/cursor_text.h"
#include "myio1/field.h"
#include "myio1/keyqueue.h"
#include "myio1/message.h"

namespace logbook {

namespace {

// A copy of a call sign value, bounded by the local buffer.
void copy_value(char (&dst)[kValueBuf], const char* src) {
  std::strncpy(dst, src, kValueBuf - 1);
  dst[kValueBuf - 1] = '\0';
}

// Puts a value back into the call sign string, within the room the string has behind its label.
void put_call_value(const char* value) {
  char* dst = g_entry.call + kCallValue;
  std::size_t room = kCallSize - kCallValue;
  std::size_t n = strnlen(value, room - 1);
  std::memcpy(dst, value, n);
  std::memset(dst + n, 0, room - n);
}

// The field editor keeps a value's length, so the value is unchanged exactly when the edited text is the
// start of the old one (a longer old value, read from a file, loses only its characters past the field).
bool same_value(const char* old_value, const char* new_value) {
  std::size_t n = std::strlen(new_value);
  return n <= std::strlen(old_value) && std::strncmp(old_value, new_value, n) == 0;
}

}  // namespace

i16 get_call(myio1::field_rec* f) {
  char old_value[kValueBuf];
  copy_value(old_value, g_entry.call + kCallValue);
  myio1::edit1(f);
  if (same_value(old_value, g_entry.call + kCallValue)) return 0;

  if (g_log.unsaved == 1) {
    // The old log goes to the old call sign's file, with the old call sign string in it.
    char new_value[kValueBuf];
    copy_value(new_value, g_entry.call + kCallValue);
    put_call_value(old_value);
    const myio1::Answer answer = myio1::ask(24, 7, " Current log is not saved . Save ? ");
    // Esc takes the new call sign back: the old one stays, with its log, and the pull-down is where it was.
    if (answer == myio1::Answer::cancel) return 0;
    if (answer == myio1::Answer::yes && savelog().failed()) {
      // The save failed: keep the old call sign and the log, so that nothing keyed is lost.
      return 0;
    }
    put_call_value(new_value);
  }

  if (g_log.count > 0) {
    allfree(g_log.count);
    g_log.count = 0;
    g_log.unsaved = 0;
  }

  if (loadlog() == LoadResult::loaded) {
    // Read as Right, Enter: the pull-down closes, the bar moves to Отчет and the editor opens.
    myio1::myungetch(con::kEnter);
    myio1::myungetch(con::kRight);
    return 1;
  }
  return 0;
}

i16 editor(void*) {
  // Runs as soon as the bar arrives here: only Enter opens the editor, any other key is used up (F1 shows
  // the menus' keys first).
  const u16 key = myio1::mybioskey();
  if (key == con::kF1) menu_keys();
  if (key != con::kEnter) return 0;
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
  // Left and Right walk the bar on; Alt+keypad 45 ends the bar; other keys leave the highlight here (F1
  // shows the menus' keys first).
  if (key == con::kF1) menu_keys();
  if (key != con::kEnter) return static_cast<i16>(key);
  if (g_log.count > 0 && g_log.unsaved == 1) {
    const myio1::Answer answer = myio1::ask(25, 5, " Log is not saved. Save it now ? ");
    // Esc: the program goes on, back on Выход, with the log as it is.
    if (answer == myio1::Answer::cancel) return 0;
    if (answer == myio1::Answer::yes && savelog().failed()) {
      return 0;  // the save failed: stay, so that the log can still be saved
    }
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
