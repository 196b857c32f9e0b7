// The log file's codec: the bytes of a .log file to a Report and back. One home for every rule of the
// file: DOS text mode (LF stored as CR LF; on reading CR dropped and 0x1A ending the data), the scramble of
// each line's first eight bytes with the key, the loader's rule that a line beginning with a digit is
// plain, the bytes a stored line cannot hold, and the test that a file was written with another key.
// Values in, values out: no globals, no files, nothing shown.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "logfile/report.h"

namespace logfile {

// The first eight bytes of the scramble key, as the program takes them from its key buffer (a zero byte
// leaves its column unscrambled).
struct Key {
  std::array<unsigned char, kScrambled> bytes{};
};

enum class Fault {
  none,
  too_many_lines,  // more than kMaxLines lines; Decoded::report.lines still holds every line
  other_key,       // written with another key (see decode)
};

struct Decoded {
  Report report;
  std::size_t record_bytes = 0;  // bytes of the member records the file supplied, 0 to kRecordsSize;
                                 // the rest of report.members is zero
  int entries = 0;               // entry strings the file supplied, 0 to 3 (call, rezult, position)
  Fault fault = Fault::none;
};

// Decodes a whole file's bytes. The members take the first 498 bytes of the data; each entry string is
// one line of the file, of which it keeps the first 38 / 33 / 24 bytes (the rest of a longer line
// skipped); every further line is a log line (its first 27 bytes; shorter ones padded with blanks),
// unscrambled with key unless its first byte is a digit. Fault::other_key when the file has scrambled
// lines (neither empty nor plain, nor unscrambled into eight blanks, as an empty line saved is) and fewer
// than half of them unscramble into their own line number (NN equal to the line's position from 1, modulo
// 1000), a blank and a valid time (HH 00-23, MM 00-59); that test comes before the count of lines. Never
// fails otherwise: a short file gives what it supplied.
Decoded decode(std::string_view file_bytes, const Key& key);

struct Encoded {
  std::string bytes;  // the whole file
  int bad_line = -1;  // index of the first line that cannot be stored so that it reads back the same;
                      // bytes then hold it scrambled as it stands (good enough for a recovery file only)
};

// Encodes a report as the program saves it: the records, the three entry strings each up to its first NUL
// or LF and within its buffer (39 / 34 / 27 bytes), each line's 27 characters scrambled with key, every LF
// stored as CR LF. A line whose scrambled form the file cannot hold (a NUL, LF, CR or 0x1A; a scrambled
// first byte that is a digit) is stored plain when its first character is a digit and its plain form can
// be held; otherwise bad_line names it. When fewer than half of the lines stored scrambled would read as
// their own (see decode), so that the file would be taken for one of another key, every such line that
// can be stored plain is (only a hand-made file, or times keyed out of range in most lines, give such a
// log).
Encoded encode(const Report& report, const Key& key);

}  // namespace logfile
