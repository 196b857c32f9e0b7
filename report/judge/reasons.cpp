#include "report/judge/reasons.h"

#include <cstdlib>

#include "base/counted.h"
#include "report/cp866_text.h"
#include "report/judge/invalid_line.h"
#include "report/judge/match.h"

namespace report::judge {

namespace {

// A minute of the day as HHMM.
std::string hhmm(int minute) {
  minute = ((minute % 1440) + 1440) % 1440;
  std::string s = std::to_string(minute / 60 * 100 + minute % 60);
  return std::string(4 - s.size(), '0') + s;
}

std::string minutes(int n) {
  return base::counted(static_cast<std::size_t>(n < 0 ? -n : n), "minute", "minutes", base::Tr::english());
}

const logfile::Line& line_of(const std::vector<Team>& teams, LineRef r) {
  return teams[r.team].report->lines[r.line];
}

std::string field(const logfile::Line& line, std::size_t i) {
  return cp866_to_utf8(logfile::trim_right(logfile::field_text(line, i)));
}

std::string call_of(const Team& t) {
  return cp866_to_utf8(t.call);
}

// What the clock correction did to the times of a not-in-log line and its partner's line:
// "1002 in both logs; RA1A's clock corrected by 6 min".
std::string correction_words(const std::vector<Team>& teams, int team, const LineVerdict& v,
                             const logfile::Line& own, const logfile::Line& other) {
  if (v.own_shift == 0 && v.other_shift == 0) return {};
  const std::string own_time = field(own, 1), other_time = field(other, 1);
  std::string out = own_time == other_time ? own_time + " in both logs"
                                           : own_time + " in yours, " + other_time + " in " +
                                                 call_of(teams[v.other.team]) + "'s";
  auto shift = [&](int who, int by) {
    if (by != 0)
      out +=
          "; " + call_of(teams[who]) + "'s clock corrected by " + std::to_string(by < 0 ? -by : by) + " min";
  };
  shift(team, v.own_shift);
  shift(v.other.team, v.other_shift);
  return out;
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

std::string offset_words(int off) {
  if (off == 0) return "right";
  return std::to_string(off < 0 ? -off : off) + " min " + (off > 0 ? "slow" : "fast");
}

bool local_time(int off) {
  const int a = off < 0 ? -off : off;
  const int hours = (a + 30) / 60;
  return hours > 0 && std::abs(a - 60 * hours) <= 5;
}

std::string clock_note(const TeamResult& result) {
  if (!result.clock_offset) return {};
  std::string from = " (from " + base::counted(static_cast<std::size_t>(result.clock_pairs), "contact",
                                               "contacts", base::Tr::english());
  if (local_time(*result.clock_offset)) from += "; local time?";
  from += ")";
  if (const auto& d = result.clock_drift)
    return "clock " + offset_words(d->start_offset) + " at " + hhmm(d->start_minute) + ", " +
           offset_words(d->end_offset) + " at " + hhmm(d->end_minute) + from;
  return "clock " + offset_words(*result.clock_offset) + from;
}

std::string line_text(const logfile::Line& line) {
  return cp866_to_utf8(line.view());
}

std::string verdict_reason(const std::vector<Team>& teams, int team, const LineVerdict& v) {
  const logfile::Line& own = teams[team].report->lines[v.line];
  std::string out(verdict_name(v.verdict));
  switch (v.verdict) {
    case Verdict::confirmed:
      if (v.minutes_off > 0) out += ": time off by " + minutes(v.minutes_off);
      break;
    case Verdict::wrong_exchange:
      out += ": received " + field(own, 3) + ", sent " + field(line_of(teams, v.other), 4);
      if (v.minutes_off > 0) out += "; time off by " + minutes(v.minutes_off);
      break;
    case Verdict::busted:
      out += ": logged " + field(own, 2) + ", was " + call_of(teams[v.other.team]);
      break;
    case Verdict::nil:
      if (v.other.team == team) {
        out += ": the team's own call sign";
      } else if (v.other.line >= 0) {
        const logfile::Line& other = line_of(teams, v.other);
        if (v.hint == NilHint::numbers) {
          out += ": " + call_of(teams[v.other.team]) + " logged your numbers at " + field(other, 1) +
                 " under " + field(other, 2) + ": their busted call";
        } else {
          out += ": " + call_of(teams[v.other.team]) + " logged " + call_of(teams[team]) + " " +
                 minutes(v.minutes_off) + " off, at " + field(other, 1);
        }
        if (std::string c = correction_words(teams, team, v, own, other); !c.empty()) out += " (" + c + ")";
      } else {
        out += ": no line of " + call_of(teams[v.other.team]) + " names you within " + minutes(v.minutes_off);
      }
      break;
    case Verdict::dupe: {
      const int a = line_minute(own), b = line_minute(line_of(teams, v.other));
      const int gap = a < 0 || b < 0 ? 0 : minutes_apart(a, b);
      out +=
          ": " + field(own, 2) + " again " + minutes(gap) + " after line " + std::to_string(v.other.line + 1);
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
