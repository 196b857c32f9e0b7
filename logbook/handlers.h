// The handlers of the menu tree's own entries: Отчет, "Open - F3" and Выход.
#pragma once
#include "console/types.h"

namespace logbook {

con::i16 editor(void* arg);
con::i16 newfile(void* arg);
con::i16 quit(void* arg);

}  // namespace logbook
