// A team's report as the program leaves it once keyed: the call sign in four places and a blank, the
// claimed points in three, member 1's name and the members' own call signs filled with blanks to the
// member form's widths (53 and 9), the position number as a new log has it.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "logfile/report.h"
#include "tests/report/report_builder.h"

namespace report_test {

inline logfile::Report keyed_team(const std::vector<std::string>& lines, const char* points = "57 ",
                                  const char* call = "R3A ") {
  logfile::Report r;
  r.call = std::string(con::cp866("Позывной      - ")) + call + " ";
  r.rezult = std::string(con::cp866("Заявлено очков - ")) + points;
  r.position = std::string(con::cp866("Номер позиции   - 0 "));
  auto padded = [](char* field, std::size_t size, const char* value, std::size_t places) {
    std::memset(field, 0, size);
    std::memset(field, ' ', places);
    std::memcpy(field, value, std::strlen(value));
  };
  padded(r.members[0].full_name, sizeof r.members[0].full_name, "Ivan Petrov", 53);
  padded(r.members[0].callsign, sizeof r.members[0].callsign, "UA3AAA", 9);
  padded(r.members[1].callsign, sizeof r.members[1].callsign, "RA3BBB", 9);
  for (const std::string& l : lines) r.lines.push_back(line(l));
  return r;
}

}  // namespace report_test
