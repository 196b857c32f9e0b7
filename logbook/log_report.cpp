// The log in memory as a report value: one copy of the members, the entry strings and the lines.
#include "logbook/log_report.h"

#include <algorithm>
#include <cstring>

#include "logbook/entry.h"
#include "logbook/log.h"
#include "logbook/team.h"

namespace logbook {

static_assert(sizeof(member_rec) == sizeof(logfile::Member));
static_assert(kCallSize == logfile::kCallSize && kRezultSize == logfile::kRezultSize &&
              kPositionSize == logfile::kPositionSize);
static_assert(kMaxLines == logfile::kMaxLines && kLineLen == logfile::kLineLen);

logfile::Report report_of_log() {
  logfile::Report r;
  std::memcpy(&r.members[0], g_team.members[0], sizeof(member_rec));
  std::memcpy(&r.members[1], g_team.members[1], sizeof(member_rec));
  std::memcpy(&r.members[2], g_team.members[2], sizeof(member_rec));
  r.call.assign(g_entry.call, strnlen(g_entry.call, kCallSize));
  r.rezult.assign(g_entry.points, strnlen(g_entry.points, kRezultSize));
  r.position.assign(g_entry.position, strnlen(g_entry.position, kPositionSize));
  r.lines.resize(static_cast<std::size_t>(std::max<i16>(g_log.count, 0)));
  for (std::size_t i = 0; i < r.lines.size(); ++i)
    std::memcpy(r.lines[i].text.data(), g_log.lines[i]->s, kLineLen);
  return r;
}

}  // namespace logbook
