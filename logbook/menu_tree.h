// The menu tree: the bar, its three pull-downs and their entry tables.
#pragma once
#include <array>

#include "myio1/menu.h"

namespace logbook {

// The menus of the run and their entry tables: g_menus.
struct MenuTree {
  myio1::menu_rec bar{};                          // `main_m`: the main bar
  myio1::menu_rec file{};                         // `fil`: the Файл pull-down
  myio1::menu_rec team{};                         // `menu`: the Команда pull-down
  myio1::menu_rec entry{};                        // `cl`: the Заявка pull-down
  std::array<myio1::menu_item, 6> bar_items{};    // `f`: the bar's five entries
  std::array<myio1::menu_item, 6> file_items{};   // `ff`: Open and Save
  std::array<myio1::menu_item, 3> team_items{};   // `m`: the three members
  std::array<myio1::menu_item, 3> entry_items{};  // `bb`: call sign, position number, claimed points
};
extern MenuTree g_menus;

// Fills the entry tables and the four menu descriptors; needs the records and entry strings allocated.
void build_menu_tree();
// Empties the entry tables and descriptors, as before the first run.
void clear_menu_tree();

}  // namespace logbook
