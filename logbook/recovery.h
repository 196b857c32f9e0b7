// Keeping an unsaved log when the terminal goes away or the process is told to end: the log is written, in
// the log file's format, beside the log file under a name of its own, one that the program never loads as
// a log and never writes over.
#pragma once
#include <ctime>
#include <string>

#include "logbook/log.h"

namespace logbook {

// The recovery file's name for the log file `log_file` at the local time `when`:
// "RK3A.log.recovered-20261222-134500".
std::string recovery_name(const std::string& log_file, std::time_t when);

// Writes the log in the file's format to path (created or truncated), flushed to disk and closed; false on
// any failure, after which no file is left at path. No check, nothing shown: a line that would not read back
// is written as it stands.
bool writelog_to(const char* path);

// Writes the whole log to a new file named `base` (a "-2", "-3", ... is added while one of that name
// exists), with *path set to it; false when none could be written (*path is the name tried last, nothing is
// left at it).
bool write_recovery(const std::string& base, std::string* path);

// What keep_unsaved did.
enum class Kept : u8 {
  nothing,  // the log holds no unsaved changes
  written,  // the whole log is in the file *path
  failed,   // no file could be written: *path is the name tried last, and nothing is left at it
};

// When the log holds unsaved changes (lines, and unsaved = 1), writes it to a recovery file beside the log
// file that did not exist before (a "-2", "-3", ... is added to the name while one of that name exists).
Kept keep_unsaved(std::time_t when, std::string* path);

// The newest recovery file of the log file `log_file` in the current directory (by its time of change; of
// the same time the last name) that was changed after `after` (null: there is no log file, and any
// recovery file counts); empty when there is none.
std::string newest_recovery(const std::string& log_file, const timespec* after);

// The line for standard error that says what keep_unsaved did; empty when there was nothing to keep.
std::string recovery_message(Kept result, const std::string& path, const std::string& log_file);

// The terminal driver's hangup hook: keeps the unsaved log and says where on standard error once the
// terminal has been put back (the process ends right after the hook).
void recovery_hook();

}  // namespace logbook
