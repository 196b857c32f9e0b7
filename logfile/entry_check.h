// The entry check: what the log editor asks of a report before it opens the log (member 1's full name and
// date of birth, the position number, the claimed points, a team call sign), as a list of what fails, and
// the rule by which the program reads a number from an entry value.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "logfile/report.h"

namespace logfile {

// An entry value read as a number the way the program reads it: leading white space skipped, an optional
// sign, then the digits up to the first other character (none gives 0), wrapped to a signed 16-bit integer.
std::int16_t entry_number(std::string_view value);
// The same, or nullopt when no digit stands there (where entry_number reads 0).
std::optional<std::int16_t> read_entry_number(std::string_view value);

enum class EntryFault {
  short_name,      // member 1's full name has fewer than 5 characters up to its last non-blank one
  birth_date,      // member 1's date of birth has no "." as its 3rd and 6th characters
  position,        // the position number is not 1 to 35
  claimed_points,  // the claimed points are not 1 to 400
  no_call,         // the call sign value is empty or begins with a blank
  call_none,       // the call sign is NONE, the value that stands for no call sign yet
};

struct EntryProblem {
  EntryFault fault;
  int value = 0;  // the number read, for position and claimed_points
};

// Every condition of the entry check that the report fails, in the order above; empty when the editor
// would open the log.
std::vector<EntryProblem> entry_problems(const Report& report);

}  // namespace logfile
