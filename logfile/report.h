// A team's report as a value: the three members' personal data, the three entry strings and the log
// lines, exactly as a log file holds them. No globals; the full-screen program and logbook-report both
// fill and read this type through the codec (codec.h).
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"

namespace logfile {

inline constexpr std::size_t kMaxLines = 400;  // lines a log holds
inline constexpr std::size_t kLineLen = 27;    // characters of a log line: NN Time Call Received Sent
inline constexpr std::size_t kScrambled = 8;   // leading characters the key scrambles: number, blank, time
// Far more than any log file can be (498 bytes of records, three short strings, 400 lines of 29 bytes): a
// larger file is refused unread, by the program and by logbook-report alike.
inline constexpr std::size_t kMaxFileBytes = 1 << 20;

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

// Field i (0 NN, 1 Time, 2 Call, 3 Received, 4 Sent) of a line.
inline std::string_view field_text(const Line& line, std::size_t i) {
  return line.view().substr(kFieldStart[i], kFieldWidth[i]);
}

// s without its trailing blanks.
inline std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A line that records a contact: neither the empty line that Enter leaves after the last contact (Call
// still only the generated "R", Received 000000) nor a keyword line (Call ZEBU or DUP0 to DUP9, which the
// editor takes as commands and leaves in the log).
inline bool is_contact(const Line& line) {
  std::string_view c = field_text(line, 2);
  switch (c[0]) {  // each kind of line by its first letter, as this runs for every line
    case 'R':
      return !(c == "R   " && field_text(line, 3) == "000000");
    case 'Z':
      return c != "ZEBU";
    case 'D':
      return !(c.substr(0, 3) == "DUP" && con::is_digit(c[3]));
    default:
      return true;
  }
}

struct Report {
  std::array<Member, 3> members{};
  std::string call;      // "Call sign:      RK3A" (label, then the value from kCallValue), no LF
  std::string rezult;    // claimed points string, value from kRezultValue
  std::string position;  // position number string, value from kPositionValue
  std::vector<Line> lines;
};

// The value of an entry string: what stands behind its label (empty when the string is shorter).
inline std::string_view entry_value(const std::string& entry, std::size_t value_start) {
  return entry.size() > value_start ? std::string_view(entry).substr(value_start) : std::string_view();
}

// The team's call sign: the first four characters of the call sign value, trailing blanks trimmed; the
// Call column of a line names a team the same way.
inline std::string_view team_call(const Report& report) {
  return trim_right(entry_value(report.call, kCallValue).substr(0, 4));
}

}  // namespace logfile
