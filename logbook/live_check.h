// The line check of logfile/ (the one that logbook-report check applies) on the line the editor's cursor
// leaves: its first finding stands on the status line until the next key. Nothing is refused.
#pragma once
#include <optional>

#include "logbook/log.h"
#include "logfile/line_check.h"

namespace logbook {

// Line n of the log as the line check reads it (a NUL read as a blank, as the codec reads the file).
logfile::Line checked_line(i16 n);

// The first finding of line n with the line before it, the lines that are no contact (the empty line Enter
// leaves, a keyword line) passed over; nullopt for none.
std::optional<logfile::LineFinding> first_finding(i16 n);

// The cursor has left line n: its first finding, if any, as the status line's note.
void check_left_line(i16 n);

}  // namespace logbook
