// New log lines made from the line before them.
#pragma once
#include "logbook/log.h"

namespace logbook {

bool genline(i16 n);  // appends line n (= number) made from line n - 1; false: no memory
void renum(i16 n);    // F6: the Sent column of line n + 1 from line n

}  // namespace logbook
