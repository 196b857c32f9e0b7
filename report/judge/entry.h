// What the results show of a team's entry: the members' names in UTF-8, the claimed points and the position
// number, read from the report as the program's entry check reads them.
#pragma once
#include <string>

#include "logfile/entry_check.h"
#include "logfile/report.h"

namespace report::judge {

// The three members' full names in UTF-8 joined with "; ", empty names left out.
std::string member_list(const logfile::Report& report);

inline long claimed_points(const logfile::Report& r) {
  return logfile::entry_number(logfile::entry_value(r.rezult, logfile::kRezultValue));
}
inline long position_number(const logfile::Report& r) {
  return logfile::entry_number(logfile::entry_value(r.position, logfile::kPositionValue));
}

}  // namespace report::judge
