// The menu tree: the bar, its three pull-downs and their entry tables, with the handlers adapted to the
// menus' handler form.
#include "logbook/menu_tree.h"

#include <algorithm>
#include <cstring>

#include "base/cp866.h"
#include "logbook/entry.h"
#include "logbook/handlers.h"
#include "logbook/log_file.h"
#include "logbook/menu_keys.h"
#include "logbook/team.h"
#include "myio1/cursor_text.h"
#include "myio1/menu.h"

namespace logbook {

MenuTree g_menus;

namespace {

constexpr char kNoTitle[] = "";

i16 open_pulldown(void* a) {
  return myio1::menu_v(static_cast<myio1::menu_rec*>(a));
}
i16 save_entry(void*) {
  savelog();  // what came of it the boxes have said; the pull-down goes on as after any entry
  return 0;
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
  g_menus.bar_items = {{{cp866_text<"  Файл  ">, open_pulldown, &g_menus.file},
                        {cp866_text<"  Команда  ">, open_pulldown, &g_menus.team},
                        {cp866_text<"  Заявка  ">, open_pulldown, &g_menus.entry},
                        {cp866_text<"  Отчет  ">, editor, nullptr},
                        {cp866_text<"  Выход  ">, quit, nullptr}}};
  g_menus.file_items = {{{"Open - F3", newfile, nullptr}, {"Save - F2", save_entry, nullptr}}};
  g_menus.team_items = {{{cp866_text<" Участник 1 ">, member_entry, g_team.members[0]},
                         {cp866_text<" Участник 2 ">, member_entry, g_team.members[1]},
                         {cp866_text<" Участник 3 ">, member_entry, g_team.members[2]}}};
  // The entry strings are their own labels, so every edit shows in the pull-down at once.
  g_menus.entry_items = {{{g_entry.call, call_entry, &g_entry.call_field},
                          {g_entry.position, value_entry, &g_entry.position_field},
                          {g_entry.points, value_entry, &g_entry.points_field}}};

  // The bar opens each entry as the highlight reaches it; the pull-downs save the screen under them and
  // close on Esc, Left and Right.
  g_menus.bar = menu_of(15, 1, 66, 3, 0, g_menus.bar_items.data(), 5);
  g_menus.team = menu_of(24, 2, 38, 6, 1, g_menus.team_items.data(), 3);
  g_menus.file = menu_of(14, 2, 26, 5, 1, g_menus.file_items.data(), 2);
  g_menus.entry = menu_of(32, 2, 55, 6, 1, g_menus.entry_items.data(), 3);
  myio1::set_menu_help(menu_keys);  // F1 on the bar or in a pull-down
}

void clear_menu_tree() {
  g_menus = MenuTree{};
}

}  // namespace logbook
