// The entry check made before the log editor opens, with the rule that logbook-report's check uses.
#include "logbook/open_check.h"

#include <vector>

#include "logbook/entry.h"
#include "logbook/log_report.h"
#include "logbook/team.h"
#include "logfile/entry_check.h"

namespace logbook {

Missing missing_entry() {
  if (g_team.members[0] == nullptr || g_team.members[1] == nullptr || g_team.members[2] == nullptr ||
      g_entry.call == nullptr || g_entry.points == nullptr || g_entry.position == nullptr)
    return Missing::kName;
  // The first problem that logbook-report's check finds too: one rule for both.
  const std::vector<logfile::EntryProblem> problems = logfile::entry_problems(report_of_log());
  if (problems.empty()) return Missing::kNothing;
  switch (problems.front().fault) {
    case logfile::EntryFault::short_name:
      return Missing::kName;
    case logfile::EntryFault::birth_date:
      return Missing::kBirthDate;
    case logfile::EntryFault::position:
      return Missing::kPosition;
    case logfile::EntryFault::claimed_points:
      return Missing::kPoints;
    case logfile::EntryFault::no_call:
    case logfile::EntryFault::call_none:
      break;
  }
  return Missing::kCallSign;
}

const char* missing_text(Missing m) {
  switch (m) {
    case Missing::kName:
      return " Member 1: full name of 5 characters or more ";
    case Missing::kBirthDate:
      return " Member 1: date of birth ";
    case Missing::kPosition:
      return " Position number 1-35 ";
    case Missing::kPoints:
      return " Claimed points 1-400 ";
    case Missing::kCallSign:
      return " Team call sign ";
    case Missing::kNothing:
      break;
  }
  return nullptr;
}

}  // namespace logbook
