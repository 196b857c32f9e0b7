// The duplicate check run when a call sign has been keyed, and the call field's keywords.
#pragma once
#include "logbook/log.h"

namespace logbook {

extern u8 check_f;     // 1: duplicate checking on
extern i16 dupetime;   // duplicate window in minutes
extern i16 dupe_line;  // the earlier line that the last duplicate found stands on

i16 check(i16 line);
i16 timed(i16 t1, i16 t2);

}  // namespace logbook
