// Reports built in memory for the judge's tests: a team from its call sign and its log lines written as
// text, and a team whose report was not checked.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "logfile/report.h"
#include "report/judge_types.h"

namespace judge_test {

using report::judge::Team;

// "NNN HHMM CALL RRRRRR SSSSSS" as a log line, padded with blanks to 27 characters.
inline logfile::Line line(const std::string& text) {
  logfile::Line l;
  l.text.fill(' ');
  std::memcpy(l.text.data(), text.data(), std::min(text.size(), l.text.size()));
  return l;
}

inline Team team(const std::string& call, const std::vector<std::string>& lines) {
  Team t;
  t.file = call + ".log";
  t.call = call;
  t.report.emplace();
  t.report->call = "Call sign:      " + call;
  for (const auto& s : lines) t.report->lines.push_back(line(s));
  return t;
}

inline Team not_checked(const std::string& call, const std::string& reason) {
  Team t;
  t.file = call + ".log";
  t.call = call;
  t.reason = reason;
  return t;
}

}  // namespace judge_test
