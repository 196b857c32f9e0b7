// Placeholder until start-up lands.
#include "logbook/startup.h"

namespace logbook {
con::text_info mode{};
myio1::menu_rec main_m{}, fil{}, menu{}, cl{};
std::array<myio1::menu_item, 6> f{}, ff{};
std::array<myio1::menu_item, 3> m{}, bb{};
int logbook_main(int, char**) { return 0; }
i16 editor(void*) { return 0; }
i16 newfile(void*) { return 0; }
i16 quit(void*) { return 0; }
}  // namespace logbook
