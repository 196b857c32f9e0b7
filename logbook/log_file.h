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
  };
  Refused refused = Refused::no;
  SaveResult file = SaveResult::untouched;  // what save_file did, when it ran

  bool saved() const { return refused == Refused::no && file == SaveResult::saved; }
  // Keyed lines are not in the file: saved() is false, and the log not empty.
  bool failed() const { return refused != Refused::empty_log && !saved(); }
};

// Writes the log to the call sign's file; a good save marks the log saved (unsaved = 0), every other
// outcome leaves the mark as it was.
SaveOutcome savelog();

// What loadlog did.
enum class LoadResult : u8 {
  loaded,          // the file's members, entry strings and lines are in memory
  no_file,         // there is no file of the call sign: nothing changed
  no_memory,       // a line could not be allocated: the members and the entry strings are already replaced,
                   // the count keeps its value, every line allocated stays in its slot
  unreadable,      // refused after a box, nothing changed: permission, I/O error, a directory of that name
  other_key,       // refused after a box, nothing changed: written with another key
  too_many_lines,  // refused after a box, nothing changed: over 400 lines
};

// Reads the call sign's file. First, when recovery files of it exist that are newer than it (or it does not
// exist), a box names the newest until a key.
LoadResult loadlog();

}  // namespace logbook
