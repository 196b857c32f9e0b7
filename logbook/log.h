// The log in memory: fixed-width lines, the column tables, the log globals, the scramble key, and the log
// file's operations.
#pragma once
#include <array>
#include <string>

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
inline constexpr std::array<i16, 5> txt = {0, 4, 9, 14, 21};  // first character in the line
inline constexpr std::array<i16, 5> wid = {2, 3, 3, 5, 5};    // width minus one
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

// Sets pwd for the run: the built-in key, replaced by LOGBOOK_KEY from the environment when set, replaced by
// the first command-line argument (arg, may be null) when given. Returns false and sets *error (a message for
// standard error that never shows the key) when the key is longer than 31 characters or cannot scramble
// every line safely.
bool choose_key(const char* arg, std::string* error);

i16 create();
i16 savelog();  // -1 for an empty log, 0 once written, -3 when writing failed (the old file stays)
i16 loadlog();  // 1 read, -2 no file, -1 no memory, -3 too many lines (nothing changed)
void allfree(i16 count);
i16 clear(char* s);

}  // namespace logbook
