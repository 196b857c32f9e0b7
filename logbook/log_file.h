// The log file of the team call sign: loading it into the log in memory and saving the log to it, through
// the codec (logfile/codec.h), with the boxes that say what went wrong.
#pragma once
#include "logbook/log.h"
#include "logbook/save_file.h"

namespace logbook {

// What savelog did. A box that goes on a key has said why a save failed; `cut` leaves the whole log in a
// recovery file in $HOME, which the box names.
struct SaveOutcome {
  enum class Refused : u8 {
    no,         // the file was written through save_file: `file` tells how it went
    empty_log,  // no lines: nothing written, nothing shown
    bad_line,   // a line cannot be stored so that it reads back: nothing written, the box names the line
    elsewhere,  // the log file is open read-only here, or was changed behind the session's back: it is
                // not touched; after a yes in the box the whole log is in a recovery file (`kept`)
  };
  Refused refused = Refused::no;
  SaveResult file = SaveResult::untouched;  // what save_file did, when it ran
  bool kept = false;                        // elsewhere: the recovery file holds the whole log

  bool saved() const { return refused == Refused::no && file == SaveResult::saved; }
  // Keyed lines are in no file: neither saved() nor kept, and the log not empty.
  bool failed() const { return refused != Refused::empty_log && !saved() && !kept; }
};

// Writes the log to the call sign's file; a good save marks the log saved (unsaved = 0), every other
// outcome leaves the mark as it was. The file is written only when it is still the one loaded or last
// saved and the session is not read-only; else a box offers a recovery file instead (Refused::elsewhere).
SaveOutcome savelog();

// What loadlog did.
enum class LoadResult : u8 {
  loaded,          // the file's members, entry strings and lines are in memory
  no_file,         // there is no file of the call sign: nothing changed
  no_memory,       // a line could not be allocated: the members and the entry strings are already replaced,
                   // the count keeps its value, every line allocated stays in its slot
  unreadable,      // refused after a box, nothing changed: permission, I/O error, a directory, FIFO or
                   // device of that name, a file larger than any log
  other_key,       // refused after a box, nothing changed: written with another key
  too_many_lines,  // refused after a box, nothing changed: over 400 lines
};

// Reads the call sign's file. First, when recovery files of it exist that are newer than it (or it does not
// exist), a box names the newest until a key. The log before is let go (log_guard.h); when another session
// holds the lock of the file read, a box says so and the session goes on read-only or, on a yes, anyway.
LoadResult loadlog();

}  // namespace logbook
