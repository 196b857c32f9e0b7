// Report files for the log robot's tests: a team of any call sign with the lines given, as the codec
// writes it.
#pragma once
#include <string>
#include <string_view>

#include "base/cp866.h"
#include "tests/report/report_builder.h"

namespace serve_test {

// Team CALL with the lines given, passing the entry check.
inline std::string report_of(const std::string& call, std::initializer_list<std::string_view> lines,
                             const logfile::Key& key = report_test::builtin_key()) {
  logfile::Report r = report_test::team(lines);
  r.call = std::string(con::cp866("Позывной      - ")) + call + " ";
  return report_test::file_bytes(r, key);
}

// A report check finds nothing in.
inline std::string clean_report(const std::string& call) {
  return report_of(call, {"001 1200 RK3B 000001 000001", "002 1203 RK3C 002001 001002",
                          "003 1204 RK3D 001003 001003", "004 1210 RK3E 003004 003004"});
}

}  // namespace serve_test
