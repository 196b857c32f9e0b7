// Cross-checking the teams' logs: every contact line of every checked team gets its class. One pass over
// all contact lines with hash lookups, linear in their number:
//   1. dupes, per team in log order: the same Call again within the dupe window of the latest earlier line
//      with it that is not itself a dupe;
//   2. pairing, per two teams that name each other: the lines of the team with the smaller call sign, in log
//      order, each take the other team's line naming it that lies nearest in time within the time window
//      (ties to the earlier line); a line pairs at most once;
//   3. busted calls: a line left unpaired takes an unpaired line naming its team from a team whose call
//      sign is one character off the Call, or two neighbours swapped, within the window and with both
//      exchanges agreeing;
//   4. what is left: not in log when the Call is a team that sent a report, unverified when that report was
//      not checked, not submitted when no team has that call sign.
#pragma once
#include <string_view>
#include <vector>

#include "logfile/report.h"
#include "report/judge/types.h"

namespace report::judge {

// The minute of the day of a line's Time (logfile::minutes_of_day), or -1 when it is no valid time. Times
// are compared as they stand: there is no wrap at midnight.
int line_minute(const logfile::Line& line);

// Whether two call signs, each as four blank-padded characters, differ in exactly one character or by two
// neighbouring characters swapped. Letters are compared without case.
bool one_call_off(std::string_view a, std::string_view b);

// The classes of the contact lines (logfile::is_contact) of every checked team, in log order; an empty
// vector for a team that was not checked. teams[i].call names team i.
std::vector<std::vector<LineVerdict>> match_contacts(const std::vector<Team>& teams, const Options& options);

}  // namespace report::judge
