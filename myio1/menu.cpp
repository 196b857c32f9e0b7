// Placeholder until the menus land.
#include "myio1/menu.h"

namespace myio1 {
i16 menu_v(menu_rec*) { return 0; }
i16 menu_h(menu_rec*) { return 0; }
}  // namespace myio1
