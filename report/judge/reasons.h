// The judge's words: the name of each class and the reason a line was judged so, as the results and the
// teams' UBN reports print them ("busted call: logged RK3B, was RK3A").
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "report/judge/types.h"
#include "report/language.h"

namespace report::judge {

std::string verdict_name(Verdict v, const Language& language = english());

// Why line v of team `team` was judged as it was, in one line of UTF-8 text. An invalid line's reason is
// "invalid line: " and check's message for it (invalid_line.h).
std::string verdict_reason(const std::vector<Team>& teams, int team, const LineVerdict& v,
                           const Language& language = english());

// A clock offset in words: "12 min slow", "3 min fast", "right".
std::string offset_words(int offset, const Language& language = english());

// Whether an offset lies within 5 minutes of a whole number of hours (not 0): a clock on local time.
bool local_time(int offset);

// The team's clock as the results name it, "clock 12 min slow (from 18 contacts)", "clock 180 min fast
// (from 44 contacts; local time?)", "clock 1 min fast at 1000, 6 min fast at 1300 (...)" for one that
// drifted, or "clock right (from 9 contacts)"; empty when it was not estimated.
std::string clock_note(const TeamResult& result, const Language& language = english());

// The line's text as the report holds it, in UTF-8.
std::string line_text(const logfile::Line& line);

}  // namespace report::judge
