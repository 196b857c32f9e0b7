// A log line in memory: 27 characters in five columns at fixed places, the tables that locate the columns,
// and the two template lines.
#pragma once
#include <array>

#include "console/types.h"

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

}  // namespace logbook
