// The menu tree: the bar, its three pull-downs and their entry tables, with the handlers adapted to the
// menus' handler form.
#include "logbook/menu_tree.h"

#include <algorithm>
#include <cstring>

#include "base/cp866.h"
#include "logbook/entry.h"
#include "logbook/handlers.h"
#include "logbook/log_file.h"
#include "logbook/team.h"
#include "myio1/cursor_text.h"

namespace logbook {

myio1::menu_rec main_m{}, fil{}, menu{}, cl{};
std::array<myio1::menu_item, 6> f{}, ff{};
std::array<myio1::menu_item, 3> m{}, bb{};

namespace {

constexpr char kNoTitle[] = "";

i16 open_pulldown(void* a) {
  return myio1::menu_v(static_cast<myio1::menu_rec*>(a));
}
i16 save_entry(void*) {
  return savelog();
}
i16 member_entry(void* a) {
  return teamed(static_cast<member_rec*>(a));
}
i16 call_entry(void* a) {
  return get_call(static_cast<myio1::field_rec*>(a));
}

// The position number and the claimed points are stored in the log file: a change of either's text while a
// log exists marks the log as not saved, so that leaving or switching logs offers to save it. A value ended
// without a change of its text but for trailing blanks keeps its bytes as they were.
i16 value_entry(void* a) {
  auto* field = static_cast<myio1::field_rec*>(a);
  // The field editor writes at most maxlen + 2 bytes into the value; the value itself may be longer.
  char before[kValueBuf] = {};
  std::size_t written = std::min(
      sizeof before, std::max<std::size_t>(field->maxlen + 2u, strnlen(field->buf, sizeof before - 1) + 1));
  std::memcpy(before, field->buf, written);
  i16 result = myio1::edit1(field);
  if (myio1::same_text(before, sizeof before, field->buf, sizeof before)) {
    std::memcpy(field->buf, before, written);
  } else if (g_log.count > 0) {
    g_log.unsaved = 1;
  }
  return result;
}

// A menu in the bar's colours (yellow on blue, a single frame, the highlight white on cyan), its first entry
// highlighted.
myio1::menu_rec menu_of(u8 left, u8 top, u8 right, u8 bottom, u8 overlay, myio1::menu_item* items, u8 count) {
  return {.left = left,
          .top = top,
          .right = right,
          .bottom = bottom,
          .frame_attr = 0x1E,
          .text_attr = 0x1E,
          .title_attr = 0x1F,
          .mark_attr = 0x3F,
          .overlay = overlay,
          .spare_attr = 0x1E,
          .frame = 0,
          .title = kNoTitle,
          .count = count,
          .items = items,
          .current = 1};
}

}  // namespace

void build_menu_tree() {
  using con::cp866_text;
  f = {{{cp866_text<"  Файл  ">, open_pulldown, &fil},
        {cp866_text<"  Команда  ">, open_pulldown, &menu},
        {cp866_text<"  Заявка  ">, open_pulldown, &cl},
        {cp866_text<"  Отчет  ">, editor, nullptr},
        {cp866_text<"  Выход  ">, quit, nullptr}}};
  ff = {{{"Open - F3", newfile, nullptr}, {"Save - F2", save_entry, nullptr}}};
  m = {{{cp866_text<" Участник 1 ">, member_entry, q1},
        {cp866_text<" Участник 2 ">, member_entry, q2},
        {cp866_text<" Участник 3 ">, member_entry, q3}}};
  // The entry strings are their own labels, so every edit shows in the pull-down at once.
  bb = {{{call, call_entry, &c}, {position, value_entry, &pos}, {rezult, value_entry, &r}}};

  // The bar opens each entry as the highlight reaches it; the pull-downs save the screen under them and
  // close on Esc, Left and Right.
  main_m = menu_of(15, 1, 66, 3, 0, f.data(), 5);
  menu = menu_of(24, 2, 38, 6, 1, m.data(), 3);
  fil = menu_of(14, 2, 26, 5, 1, ff.data(), 2);
  cl = menu_of(32, 2, 55, 6, 1, bb.data(), 3);
}

void clear_menu_tree() {
  f = {};
  ff = {};
  m = {};
  bb = {};
  main_m = fil = menu = cl = myio1::menu_rec{};
}

}  // namespace logbook
