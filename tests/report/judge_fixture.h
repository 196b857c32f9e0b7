// Reports built in memory for the judge's tests: a team from its call sign and its log lines written as
// text, a team whose report was not checked, and a small contest with a line of every class.
#pragma once
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "logfile/report.h"
#include "report/judge/types.h"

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

// Team 0 RA1A holds one line of every class; the others hold the other halves.
inline std::vector<Team> every_class() {
  return {
      team("RA1A", {"001 1200 RA1B 100001 200001",    // confirmed with RA1B line 0
                    "002 1210 RA1B 100999 200002",    // wrong exchange: RA1B sent 100002
                    "003 1220 RA1D 555555 200003",    // unverified: RA1D was not checked
                    "004 1230 UA9X 777777 200004",    // not submitted, and only RA1A names UA9X
                    "005 1240 RA1C 300001 200005",    // NIL: RA1C logged it at 1252, sending 300009
                    "006 1233 UA9X 777777 200006",    // dupe of line 3
                    "007 1300 RA1V 100003 200007",    // busted: RA1B logged it with these exchanges
                    "008 1310 UA9Y 888888 200008",    // not submitted, RA1B names UA9Y too
                    "009 1310 R    000000 888009"}),  // the empty line Enter leaves: no contact
      team("RA1B",
           {"001 1201 RA1A 200001 100001", "002 1210 RA1A 200002 100002", "003 1301 RA1A 200007 100003",
            "004 1311 UA9Y 200004 100004", "005 1312 ZEBU 000000 100005", "006 1313 DUP3 000000 100006"}),
      team("RA1C", {"001 1252 RA1A 200005 300009"}),
      not_checked("RA1D", "written with another key"),
  };
}

}  // namespace judge_test
