// The log in memory: the log globals, the editing position and the scramble key buffer, and starting and
// freeing the log. The line itself is in log_line.h, the log file's operations in log_file.h.
#pragma once
#include "logbook/log_line.h"
#include "myio1/cells.h"

namespace logbook {

extern log_line** tlog;  // 400 slots; line i in slot i for i < number
extern i16 number;       // lines in the log, 0 to 400
extern i16 point;        // current line
extern i16 field;        // current column, 1 to 4 while the editor runs
extern u8 cur;           // cursor inside the current column
extern u8 saved;         // 1: the log holds changes not in the file
extern char pwd[32];     // scramble key: eight characters, then zero bytes (scramble_key.h sets it)

// Starts a log of one line, the first-line template, in slot 0: number = 1, point = 0, saved = 1; returns 0.
// When the line cannot be allocated it returns -1 and changes nothing; showing it is the caller's.
i16 create();
void allfree(i16 count);
i16 clear(char* s);

}  // namespace logbook
