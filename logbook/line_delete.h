// Taking a line out of the log: the lines after it move up, their NN becomes their position, every other
// column stays as it was.
#pragma once
#include "logbook/log.h"

namespace logbook {

// Removes line n of the log (0 <= n < count, and the log has more than one line): frees it, moves the
// later lines up a slot and writes each one's position as its NN; the count goes down by one and the log is
// unsaved. False, changing nothing, for the only line of a log or an n outside it.
bool delete_line(i16 n);

}  // namespace logbook
