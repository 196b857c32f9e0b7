#include "report/judge/reasons.h"

#include <cstdlib>

#include "base/counted.h"
#include "report/cp866_text.h"
#include "report/judge/invalid_line.h"
#include "report/judge/match.h"

namespace report::judge {

namespace {

const logfile::Line& line_of(const std::vector<Team>& teams, LineRef r) {
  return teams[r.team].report->lines[r.line];
}

std::string field(const logfile::Line& line, std::size_t i) {
  return cp866_to_utf8(logfile::trim_right(logfile::field_text(line, i)));
}

std::string call_of(const Team& t) {
  return cp866_to_utf8(t.call);
}

}  // namespace

std::string_view verdict_name(Verdict v) {
  switch (v) {
    case Verdict::confirmed:
      return "confirmed";
    case Verdict::wrong_exchange:
      return "wrong received exchange";
    case Verdict::busted:
      return "busted call";
    case Verdict::nil:
      return "not in log";
    case Verdict::dupe:
      return "dupe";
    case Verdict::unverified:
      return "unverified";
    case Verdict::not_submitted:
      return "not submitted";
    case Verdict::invalid:
      return "invalid line";
  }
  return "";
}

std::string clock_note(const TeamResult& result) {
  if (!result.clock_offset) return {};
  int off = *result.clock_offset;
  std::string from = " (from " +
                     base::counted(static_cast<std::size_t>(result.clock_pairs), "contact", "contacts",
                                   base::Tr::english()) +
                     ")";
  if (off == 0) return "clock right" + from;
  return "clock " + std::to_string(off < 0 ? -off : off) + " min " + (off > 0 ? "slow" : "fast") + from;
}

std::string line_text(const logfile::Line& line) {
  return cp866_to_utf8(line.view());
}

std::string verdict_reason(const std::vector<Team>& teams, int team, const LineVerdict& v) {
  const logfile::Line& own = teams[team].report->lines[v.line];
  std::string out(verdict_name(v.verdict));
  switch (v.verdict) {
    case Verdict::confirmed:
      break;
    case Verdict::wrong_exchange:
      out += ": received " + field(own, 3) + ", sent " + field(line_of(teams, v.other), 4);
      break;
    case Verdict::busted:
      out += ": logged " + field(own, 2) + ", was " + call_of(teams[v.other.team]);
      break;
    case Verdict::nil:
      if (v.other.team == team)
        out += ": the team's own call sign";
      else if (v.other.line >= 0)
        out +=
            ": " + call_of(teams[v.other.team]) + " logged " + call_of(teams[team]) + " " +
            base::counted(static_cast<std::size_t>(v.minutes_off), "minute", "minutes", base::Tr::english()) +
            " off, at " + field(line_of(teams, v.other), 1);
      else
        out += ": no contact with " + call_of(teams[team]) + " in the log of " + call_of(teams[v.other.team]);
      break;
    case Verdict::dupe: {
      int minutes = std::abs(line_minute(own) - line_minute(line_of(teams, v.other)));
      out += ": " + field(own, 2) + " again " +
             base::counted(static_cast<std::size_t>(minutes), "minute", "minutes", base::Tr::english()) +
             " after line " + std::to_string(v.other.line + 1);
      break;
    }
    case Verdict::unverified:
      out += ": the report of " + call_of(teams[v.other.team]) + " was not checked (" +
             teams[v.other.team].reason.english() + ")";
      break;
    case Verdict::not_submitted:
      out += ": " + field(own, 2) + " sent no report";
      if (v.unique) out += "; unique: no other team logged it";
      break;
    case Verdict::invalid:
      // An imported line that did not fit says why; otherwise check's messages (UTF-8 already).
      out += ": " + (static_cast<std::size_t>(v.line) < teams[team].line_reasons.size() &&
                             !teams[team].line_reasons[v.line].empty()
                         ? teams[team].line_reasons[v.line]
                         : invalid_line_message(own));
      break;
  }
  return out;
}

}  // namespace report::judge
