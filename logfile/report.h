// A team's report as a value: the three members' personal data, the three entry strings and the log
// lines, exactly as a log file holds them. No globals; the full-screen program and logbook-report both
// fill and read this type through the codec (codec.h).
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace logfile {

inline constexpr std::size_t kMaxLines = 400;  // lines a log holds
inline constexpr std::size_t kLineLen = 27;    // characters of a log line: NN Time Call Received Sent
inline constexpr std::size_t kScrambled = 8;   // leading characters the key scrambles: number, blank, time

// One member's personal data: five NUL-padded CP866 fields, byte for byte as the file holds them (a field
// need not hold a NUL; readers bound every copy by the field's size).
struct Member {
  char full_name[80];
  char birth_date[15];
  char qth[50];
  char rank[10];
  char callsign[11];
};
static_assert(sizeof(Member) == 166);
inline constexpr std::size_t kRecordsSize = 3 * sizeof(Member);

// Where each entry string's value starts behind its label, and the buffer the program holds it in.
inline constexpr std::size_t kCallValue = 16, kRezultValue = 17, kPositionValue = 18;
inline constexpr std::size_t kCallSize = 40, kRezultSize = 35, kPositionSize = 28;

// One QSO line: its 27 characters as text (unscrambled, padded with blanks, a NUL of the file read as a
// blank), how many bytes the file's line held, and whether the file held it plain (its first stored byte
// a digit, so not unscrambled).
struct Line {
  std::array<char, kLineLen> text{};
  std::size_t stored_length = kLineLen;
  bool stored_plain = false;

  std::string_view view() const { return {text.data(), text.size()}; }
};

// Column starts and widths of the five fields in a line: NN, Time, Call, Received, Sent.
inline constexpr std::array<std::size_t, 5> kFieldStart = {0, 4, 9, 14, 21};
inline constexpr std::array<std::size_t, 5> kFieldWidth = {3, 4, 4, 6, 6};

struct Report {
  std::array<Member, 3> members{};
  std::string call;      // "Call sign:      RK3A" (label, then the value from kCallValue), no LF
  std::string rezult;    // claimed points string, value from kRezultValue
  std::string position;  // position number string, value from kPositionValue
  std::vector<Line> lines;
};

}  // namespace logfile
