// The menu tree: the bar, its three pull-downs and their entry tables.
#pragma once
#include <array>

#include "myio1/menu.h"

namespace logbook {

extern myio1::menu_rec main_m, fil, menu, cl;
extern std::array<myio1::menu_item, 6> f, ff;
extern std::array<myio1::menu_item, 3> m, bb;

// Fills the entry tables and the four menu descriptors; needs the records and entry strings allocated.
void build_menu_tree();
// Empties the entry tables and descriptors, as before the first run.
void clear_menu_tree();

}  // namespace logbook
