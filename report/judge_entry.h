// What the results show of a team's entry: the members' names in UTF-8, the claimed points and the position
// number, read from the report as the program's entry check reads them.
#pragma once
#include <string>
#include <vector>

#include "logfile/report.h"

namespace report::judge {

// The three members' full names in UTF-8, each up to its NUL and without trailing blanks; empty names left
// out.
std::vector<std::string> member_names(const logfile::Report& report);

// The names joined with "; ".
std::string member_list(const logfile::Report& report);

// An entry value read as a decimal number: leading blanks skipped, an optional sign, the digits up to the
// first other character; 0 when there is no digit.
long entry_number(const std::string& entry, std::size_t value_start);

inline long claimed_points(const logfile::Report& r) {
  return entry_number(r.rezult, logfile::kRezultValue);
}
inline long position_number(const logfile::Report& r) {
  return entry_number(r.position, logfile::kPositionValue);
}

}  // namespace report::judge
