// The menu tree: the bar, its three pull-downs and their entry tables, with the handlers adapted to the
// menus' handler form.
#include "logbook/menu_tree.h"

#include <cstring>

#include "console/cp866.h"
#include "logbook/entry.h"
#include "logbook/handlers.h"
#include "logbook/team.h"

namespace logbook {

myio1::menu_rec main_m{}, fil{}, menu{}, cl{};
std::array<myio1::menu_item, 6> f{}, ff{};
std::array<myio1::menu_item, 3> m{}, bb{};

namespace {

static constexpr auto kFileLabel = con::cp866("  Файл  ");
static constexpr auto kTeamLabel = con::cp866("  Команда  ");
static constexpr auto kEntryLabel = con::cp866("  Заявка  ");
static constexpr auto kReportLabel = con::cp866("  Отчет  ");
static constexpr auto kExitLabel = con::cp866("  Выход  ");
static constexpr auto kMember1 = con::cp866(" Участник 1 ");
static constexpr auto kMember2 = con::cp866(" Участник 2 ");
static constexpr auto kMember3 = con::cp866(" Участник 3 ");
constexpr char kOpenLabel[] = "Open - F3";
constexpr char kSaveLabel[] = "Save - F2";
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

// The position number and the claimed points are stored in the log file: a change to either while a log
// exists marks the log as not saved, so that leaving or switching logs offers to save it.
i16 value_entry(void* a) {
  auto* field = static_cast<myio1::field_rec*>(a);
  char before[kValueBuf];
  std::strncpy(before, field->buf, sizeof before - 1);
  before[sizeof before - 1] = '\0';
  i16 result = myio1::edit1(field);
  if (number > 0 && std::strncmp(before, field->buf, sizeof before) != 0) saved = 1;
  return result;
}

}  // namespace

void build_menu_tree() {
  f = {};
  f[0] = {kFileLabel, open_pulldown, &fil};
  f[1] = {kTeamLabel, open_pulldown, &menu};
  f[2] = {kEntryLabel, open_pulldown, &cl};
  f[3] = {kReportLabel, editor, nullptr};
  f[4] = {kExitLabel, quit, nullptr};
  ff = {};
  ff[0] = {kOpenLabel, newfile, nullptr};
  ff[1] = {kSaveLabel, save_entry, nullptr};
  m[0] = {kMember1, member_entry, q1};
  m[1] = {kMember2, member_entry, q2};
  m[2] = {kMember3, member_entry, q3};
  // The entry strings are their own labels, so every edit shows in the pull-down at once.
  bb[0] = {call, call_entry, &c};
  bb[1] = {position, value_entry, &pos};
  bb[2] = {rezult, value_entry, &r};

  main_m = {};
  main_m.left = 15;
  main_m.top = 1;
  main_m.right = 66;
  main_m.bottom = 3;
  main_m.frame_attr = 0x1E;
  main_m.text_attr = 0x1E;
  main_m.title_attr = 0x1F;
  main_m.mark_attr = 0x3F;
  main_m.overlay = 0;
  main_m.spare_attr = 0x1E;
  main_m.frame = 0;
  main_m.title = kNoTitle;
  main_m.under = nullptr;
  main_m.count = 5;
  main_m.items = f.data();
  main_m.current = 1;

  menu = main_m;
  menu.left = 24;
  menu.top = 2;
  menu.right = 38;
  menu.bottom = 6;
  menu.count = 3;
  menu.items = m.data();
  menu.overlay = 1;

  fil = menu;
  fil.left = 14;
  fil.top = 2;
  fil.right = 26;
  fil.bottom = 5;
  fil.count = 2;
  fil.items = ff.data();

  cl = menu;
  cl.left = 32;
  cl.top = 2;
  cl.right = 55;
  cl.bottom = 6;
  cl.count = 3;
  cl.items = bb.data();
}

void clear_menu_tree() {
  f = {};
  ff = {};
  m = {};
  bb = {};
  main_m = fil = menu = cl = myio1::menu_rec{};
}

}  // namespace logbook
