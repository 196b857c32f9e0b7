// The log editor's status line: row 4 between the outer frame's sides, which the editor's screen otherwise
// leaves as background. From left to right it shows the line count and the maximum, the duplicate check,
// "Unsaved" while the log holds changes not in the file, and "F1 Help"; after an event, until the next key,
// a note of what just happened stands in place of the duplicate check (a note too long for that place
// takes the line count's place as well). A dupe's note stays until the cursor leaves its line; while a
// yes/no box is up, the row tells which keys answer it.
#pragma once
#include <string>

#include "logbook/log.h"

namespace logbook {

// The status line's setting for the run: g_status.
struct StatusSettings {
  // `status_on`; false: none of the program's additions to the screens: no status line (row 4 keeps its
  // background), no further keys beside the help window, no page of the menus' keys (tests compare the
  // two; the yes/no boxes' hints have their own switch, myio1::g_box_hints)
  bool on = true;
};
extern StatusSettings g_status;

inline constexpr int kStatusRow = 4;
inline constexpr int kStatusLeft = 2, kStatusRight = 79;  // between the outer frame's sides

// The editor has drawn its screen: the row holds the background, the next show draws the line whole, and
// no note is due.
void status_reset();
// Draws the line when what it shows differs from what the row holds.
void status_show();
// A key was read: the note of the event before it goes.
void status_key();
// The 78 characters of the line as it would be drawn now.
std::string status_text();

// Notes of the events, shown until the next key.
void note_saved(const std::string& file);  // "Saved RK3A.log"
// The keys that answer the yes/no box now up, in place of the whole line; null: the box is gone.
void status_box_hint(const char* hint);

void note_dupe(i16 earlier);                // "Dupe of line 012: cursor back on Time", until the line is left
void note_no_dupe();                        // the call sign keyed again is none
void note_overwritten(i16 line);            // a block move copied over cells of that line outside the block
void note_dupe_check();                     // after ZEBU: on, and the window
void note_dupe_window();                    // after DUP and a digit
void note_block(int lines, int columns);    // a block just fixed
void note_renumbered(i16 first, i16 last);  // Sent of lines first..last
void note_undone(const std::string& what);  // "Undone: block moved up"
void note_nothing_to_undo();                // Ctrl+Z with no change to take back
void note_no_memory_to_undo();              // the lines of a deletion not allocated
// The line check's first finding on line `line`, left by the cursor: "Line 031: Time 2575 is not HHMM";
// a broken relay adds how to mend it.
void note_line_finding(i16 line, const std::string& finding, bool relay);
void note_deleted(i16 line, bool relay_stale);  // line 031 deleted; the relay stale from the line now there
void note_only_line();                          // Ctrl+Y on the only line of the log

}  // namespace logbook
