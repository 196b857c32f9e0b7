// The log in memory: fixed-width lines, the column tables, the log globals, the scramble key, and the log
// file's operations.
#pragma once
#include <array>
#include <string>

#include "logbook/scramble_key.h"
#include "myio1/cells.h"

namespace logbook {
using con::i16;
using con::u16;
using con::u8;

// One QSO line: 27 characters (NN Time Call Received Sent), the terminator at index 27, six zero bytes.
struct log_line {
  char s[34];
};
static_assert(sizeof(log_line) == 34);

inline constexpr int kMaxLines = 400;
inline constexpr int kLineLen = 27;

// Column tables, indexed by field 0 NN, 1 Time, 2 Call, 3 Received, 4 Sent.
inline constexpr std::array<i16, 5> txt = {0, 4, 9, 14, 21};   // first character in the line
inline constexpr std::array<i16, 5> wid = {2, 3, 3, 5, 5};     // width minus one
inline constexpr std::array<i16, 5> win = {2, 7, 14, 23, 33};  // screen column from the log area's edge

inline constexpr char kFirstLine[] = "001 0000 R    000001 000001";
inline constexpr char kNewLine[] = "000 0000 R    000000 000000";

extern log_line** tlog;  // 400 slots; line i in slot i for i < number
extern i16 number;       // lines in the log, 0 to 400
extern i16 point;        // current line
extern i16 field;        // current column, 1 to 4 while the editor runs
extern u8 cur;           // cursor inside the current column
extern u8 saved;         // 1: the log holds changes not in the file
extern char pwd[32];     // scramble key: eight characters, then zero bytes

// Starts a log of one line, the first-line template, in slot 0: number = 1, point = 0, saved = 1; returns 0.
// When the line cannot be allocated it prints "OUT OF MEMORY!!!" at the cursor and ends the process with
// status 0, as the editor does for a new line.
i16 create();
// Writes the log to the call sign's file: -1 for an empty log (nothing written or shown), 0 once written and
// saved = 0; -3 when it could not be written (the old file stays as it was, saved keeps its value) or when a
// line would not read back as it stands (nothing written), after a notice that goes on
// a key.
i16 savelog();
// Reads the call sign's file: 1 read; -2 no file (nothing changed); -1 a line could not be allocated (the
// members' data and the entry strings are already replaced, number keeps its value, every line allocated
// stays in its slot); -3 the file holds more than 400 lines (refused after a notice, nothing changed).
i16 loadlog();
// Writes the log in the file's format to path (created or truncated), flushed to disk and closed: 1 done,
// -3 on any failure, after which no file is left at path. No check, nothing shown.
i16 writelog_to(const char* path);
void allfree(i16 count);
i16 clear(char* s);

}  // namespace logbook
