// The log in memory: the log and the editing position, and starting and freeing the log. The line itself is
// in log_line.h, the log file's operations in log_file.h.
#pragma once
#include "logbook/log_line.h"
#include "myio1/cells.h"

namespace logbook {

// The log and the editing position in it. One value for the run: g_log.
struct Log {
  log_line** lines = nullptr;  // `tlog`: 400 slots; line i in slot i for i < count
  i16 count = 0;               // `number`: lines in the log, 0 to 400
  i16 line = 0;                // `point`: the current line
  i16 column = 0;              // `field`: the current column, 1 to 4 while the editor runs
  u8 cursor = 0;               // `cur`: the cursor inside the current column
  u8 unsaved = 0;              // `saved`: 1 when the log holds changes not in the file
};
extern Log g_log;

// Starts a log of one line, the first-line template, in slot 0: count = 1, line = 0, unsaved = 1; returns 0.
// When the line cannot be allocated it returns -1 and changes nothing; showing it is the caller's.
i16 create();
void allfree(i16 count);
i16 clear(char* s);

}  // namespace logbook
