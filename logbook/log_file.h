// The log file of the team call sign: loading it into the log in memory and saving the log to it, through
// the codec (logfile/codec.h), with the boxes that say what went wrong.
#pragma once
#include "logbook/log.h"
#include "logfile/report.h"

namespace logbook {

// The log in memory as a report value: the members' records, the entry strings and the lines, as the
// codec writes them and the entry check reads them.
logfile::Report report_of_log();

// Writes the log to the call sign's file: -1 for an empty log (nothing written or shown), 0 once written and
// saved = 0; -3, after a box that goes on a key, when a line cannot be stored so that it reads back (the
// box names it; nothing written), when the file could not be written (the old file stays as it was), or
// when a rewrite in place failed after the truncation (the whole log is then in a recovery file in $HOME,
// which the box names). saved keeps its value on -3.
i16 savelog();
// Reads the call sign's file. First, when recovery files of it exist that are newer than it (or it does not
// exist), a box names the newest until a key. Then: 1 read; -2 no file (nothing changed); -1 a line could
// not be allocated (the members' data and the entry strings are already replaced, number keeps its value,
// every line allocated stays in its slot); -3 refused after a box, nothing changed: the file cannot be read
// (permission, I/O error, a directory of that name), it was written with another key, or it holds more
// than 400 lines.
i16 loadlog();
// Writes the log in the file's format to path (created or truncated), flushed to disk and closed: 1 done,
// -3 on any failure, after which no file is left at path. No check, nothing shown: a line that would not
// read back is written as it stands.
i16 writelog_to(const char* path);

}  // namespace logbook
