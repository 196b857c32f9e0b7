// Cross-checking the teams' logs: every contact line of every checked team gets its class. A few passes
// over all contact lines with hash lookups, linear in their number:
//   1. invalid lines: a line with an error of check's line check (invalid_line.h) is set aside as invalid.
//      It still serves as the other half of its partner's line, which is judged on the partner's own copy;
//   2. pairing by the exchange, per two teams that name each other: the lines of the team with the smaller
//      call sign, in log order, each take the other team's line naming it whose exchanges agree both ways
//      (its Received is what the other sent, and the other way round) within the exchange window, nearest
//      in time (ties to the earlier line), each line once. What a line sent is its written Sent or, where
//      that breaks its own relay chain, the Sent the chain implies. Where a time is invalid, the exchange
//      alone decides; a line whose Call is invalid pairs with a line naming its team the same way;
//   3. each team's clock, from those pairs: its offset against its partners, solved for all teams together
//      and centred on the field, in whole minutes, for a team with enough pairs;
//   4. pairing by time, on what is left: as in 2 but any line naming the team, nearest on the clock-corrected
//      times within the time window; confirmed when the Received is what the partner sent, else a wrong
//      received exchange;
//   5. busted calls: a line left unpaired takes an unpaired line naming its team from a team whose call
//      sign is one character off the Call, or two neighbours swapped, within the time window and with both
//      exchanges agreeing;
//   6. what is left: not in log when the Call is a team that sent a report, unverified when that report was
//      not checked, not submitted when no team has that call sign;
//   7. dupes, per team in log order, each side by its own log: a line is a dupe when the latest earlier
//      credited line with the same Call lies less than the dupe window before it (logfile/dupe_window.h).
//      An invalid, not-in-log or busted line is no anchor: the repeat after it is the real contact.
#pragma once
#include <string_view>
#include <vector>

#include "logfile/report.h"
#include "report/judge/types.h"

namespace report::judge {

// The minute of the day of a line's Time (logfile::minutes_of_day), or -1 when it is no valid time.
int line_minute(const logfile::Line& line);

// How many minutes apart two minutes of the day lie, the shorter way round the clock (2359 and 0001 are
// two minutes apart): times are compared so in the pairing, the clock estimate and the dupes, and a
// contest across 00:00 UTC is judged as one that does not cross it.
int minutes_apart(int a, int b);

// Whether a number of minutes lies within 5 minutes of a whole number of hours, not 0 (either sign): a
// clock on local time, or lines keyed with the hour not advanced.
bool whole_hours(int minutes);

// Whether two call signs, each as four blank-padded characters, differ in exactly one character or by two
// neighbouring characters swapped. Letters are compared without case.
bool one_call_off(std::string_view a, std::string_view b);

// Per team (parallel to the teams), the classes of its contact lines (logfile::is_contact) in log order and
// its clock; the tally and the place are left to the scoring. No lines for a team that was not checked.
// teams[i].call names team i.
using Matching = std::vector<TeamResult>;
Matching match_contacts(const std::vector<Team>& teams, const Options& options);

}  // namespace report::judge
