// The handlers of the menu tree's own entries: Отчет, "Open - F3" and Выход, and the call sign's field.
#pragma once
#include "console/types.h"
#include "myio1/field.h"

namespace logbook {

con::i16 editor(void* arg);
con::i16 newfile(void* arg);
con::i16 quit(void* arg);
// The call sign's field (Заявка): a new call sign saves the old log when asked to, then loads its own log
// file and goes on to the editor when there is one.
con::i16 get_call(myio1::field_rec* f);

}  // namespace logbook
