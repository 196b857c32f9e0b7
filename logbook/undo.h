// The log editor's undo: every change to the log's lines (a typed character, a new line, a block move,
// F6, Shift+F6, a deleted line) kept as the lines it replaced, newest last, at most kUndoSteps of them;
// Ctrl+Z takes them back one by one, down to the log as it was loaded or created. A step holds only the
// lines the change altered (at most the 400 of the log) and the block when the change moved or cleared it,
// so the history's memory is bounded. The unsaved flag after an undo says whether the log is back at the
// bytes last saved (or loaded): the lines, the members' records and the entry strings.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "logbook/block.h"
#include "logbook/log.h"
#include "logbook/team.h"

namespace logbook {

inline constexpr std::size_t kUndoSteps = 1000;

struct UndoStep {
  std::string what;                             // "block moved up", for "Undone: block moved up"
  i16 count = 0;                                // the log's lines before the change
  i16 line = 0, column = 1;                     // the editing position before it
  u8 cursor = 0;                                //
  std::vector<std::pair<i16, log_line>> lines;  // each line the change altered or removed, as it was
  std::unique_ptr<Block> block;                 // the block before, when the change altered it
};

// The history of the run: g_undo.
struct UndoHistory {
  std::deque<UndoStep> steps;  // oldest first
  std::vector<log_line> seen;  // the log's lines as the history last saw them
  Block seen_block;            // the block when the change under way began
  i16 line = 0, column = 1;    // the editing position when the change under way began
  u8 cursor = 0;
  // The report as last saved or loaded; known false while the log has never been in a file.
  bool saved_known = false;
  std::vector<log_line> saved_lines;
  std::array<member_rec, 3> saved_members{};
  std::string saved_entry;  // the three entry strings, one after the other, each its whole buffer
};
extern UndoHistory g_undo;

// A log is loaded or begun: the history starts empty, whatever lines the log shares with the one before.
void undo_new_log();
// The editor opens: a log other than the one the history was kept on (another call sign, a new log) drops
// the history; a log that is as in its file is remembered as saved.
void undo_open();
// The editor has read a key: a log now as in its file (saved by F2 or the menus) is remembered as saved.
void undo_note_saved();

// Around each change of the log: undo_begin() before it, undo_end(what) after it, which keeps what the
// change replaced as one step, named `what`. A change that altered no byte keeps nothing.
void undo_begin();
void undo_end(const std::string& what);

// Takes back the newest step: the lines and their count, the block when the step holds it, and the
// editing position as they were before it; the unsaved flag then tells whether the log is back at the
// bytes last saved. Returns the step's name; "" when there is nothing to undo, or when the lines a deletion
// took away cannot be allocated again (the step then stays).
std::string undo();

// Whether a step is there to take back.
bool can_undo();

}  // namespace logbook
