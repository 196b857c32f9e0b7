#include "report/judge/reasons.h"

#include <cstdlib>

#include "base/counted.h"
#include "base/text_format.h"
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

std::string minutes(int n, const base::Tr& tr) {
  return base::counted(static_cast<std::size_t>(n < 0 ? -n : n), "minute", "minutes", tr);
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
                             const logfile::Line& own, const logfile::Line& other, const base::Tr& tr) {
  if (v.own_shift == 0 && v.other_shift == 0) return {};
  const std::string own_time = field(own, 1), other_time = field(other, 1);
  std::string out = own_time == other_time
                        ? base::format(tr("%s in both logs"), own_time.c_str())
                        : base::format(tr("%s in yours, %s in %s's"), own_time.c_str(), other_time.c_str(),
                                       call_of(teams[v.other.team]).c_str());
  auto shift = [&](int who, int by) {
    if (by != 0)
      out += base::format(tr("; %s's clock corrected by %d min"), call_of(teams[who]).c_str(),
                          by < 0 ? -by : by);
  };
  shift(team, v.own_shift);
  shift(v.other.team, v.other_shift);
  return out;
}

}  // namespace

std::string verdict_name(Verdict v, const Language& language) {
  const base::Tr& tr = language.tr;
  switch (v) {
    case Verdict::confirmed:
      return tr("confirmed");
    case Verdict::wrong_exchange:
      return tr("wrong received exchange");
    case Verdict::busted:
      return tr("busted call");
    case Verdict::nil:
      return tr("not in log");
    case Verdict::dupe:
      return tr("dupe");
    case Verdict::unverified:
      return tr("unverified");
    case Verdict::not_submitted:
      return tr("not submitted");
    case Verdict::invalid:
      return tr("invalid line");
  }
  return "";
}

std::string offset_words(int off, const Language& language) {
  const base::Tr& tr = language.tr;
  if (off == 0) return tr("right");
  return base::format(off > 0 ? tr("%d min slow") : tr("%d min fast"), off < 0 ? -off : off);
}

bool local_time(int off) {
  return whole_hours(off);
}

std::string clock_note(const TeamResult& result, const Language& language) {
  const base::Tr& tr = language.tr;
  if (!result.clock_offset) return {};
  // The count and its preposition in one message: Russian puts the noun in the preposition's case.
  const auto pairs = static_cast<std::size_t>(result.clock_pairs);
  const std::string from =
      local_time(*result.clock_offset)
          ? base::format(
                tr.plural(" (from %zu contact; local time?)", " (from %zu contacts; local time?)", pairs),
                pairs)
          : base::format(tr.plural(" (from %zu contact)", " (from %zu contacts)", pairs), pairs);
  if (const auto& d = result.clock_drift)
    return base::format(tr("clock %s at %s, %s at %s%s"), offset_words(d->start_offset, language).c_str(),
                        hhmm(d->start_minute).c_str(), offset_words(d->end_offset, language).c_str(),
                        hhmm(d->end_minute).c_str(), from.c_str());
  return base::format(tr("clock %s%s"), offset_words(*result.clock_offset, language).c_str(), from.c_str());
}

std::string line_text(const logfile::Line& line) {
  return cp866_to_utf8(line.view());
}

std::string verdict_reason(const std::vector<Team>& teams, int team, const LineVerdict& v,
                           const Language& language) {
  const base::Tr& tr = language.tr;
  const logfile::Line& own = teams[team].report->lines[v.line];
  std::string out = verdict_name(v.verdict, language);
  switch (v.verdict) {
    case Verdict::confirmed:
      if (v.minutes_off > 0) out += base::format(tr(": time off by %s"), minutes(v.minutes_off, tr).c_str());
      break;
    case Verdict::wrong_exchange:
      out += base::format(tr(": received %s, sent %s"), field(own, 3).c_str(),
                          field(line_of(teams, v.other), 4).c_str());
      if (v.minutes_off > 0) out += base::format(tr("; time off by %s"), minutes(v.minutes_off, tr).c_str());
      break;
    case Verdict::busted:
      out += base::format(tr(": logged %s, was %s"), field(own, 2).c_str(),
                          call_of(teams[v.other.team]).c_str());
      break;
    case Verdict::nil:
      if (v.other.team == team) {
        out += tr(": the team's own call sign");
      } else if (v.other.line >= 0) {
        const logfile::Line& other = line_of(teams, v.other);
        if (v.hint == NilHint::numbers) {
          out += base::format(tr(": %s logged your numbers at %s under %s: their busted call"),
                              call_of(teams[v.other.team]).c_str(), field(other, 1).c_str(),
                              field(other, 2).c_str());
        } else {
          out += base::format(tr(": %s logged %s %s off, at %s"), call_of(teams[v.other.team]).c_str(),
                              call_of(teams[team]).c_str(), minutes(v.minutes_off, tr).c_str(),
                              field(other, 1).c_str());
        }
        if (std::string c = correction_words(teams, team, v, own, other, tr); !c.empty())
          out += " (" + c + ")";
      } else {
        out += base::format(tr(": no line of %s names you within %s"), call_of(teams[v.other.team]).c_str(),
                            minutes(v.minutes_off, tr).c_str());
      }
      break;
    case Verdict::dupe: {
      const logfile::Line& first = line_of(teams, v.other);
      // A line whose Call and both exchanges equal the earlier one is a copy of it, however far apart.
      if (field(own, 2) == field(first, 2) && field(own, 3) == field(first, 3) &&
          field(own, 4) == field(first, 4)) {
        out += base::format(tr(": a copy of line %d"), v.other.line + 1);
        break;
      }
      const int a = line_minute(own), b = line_minute(first);
      const int gap = a < 0 || b < 0 ? 0 : minutes_apart(a, b);
      out += base::format(tr(": %s again %s after line %d"), field(own, 2).c_str(), minutes(gap, tr).c_str(),
                          v.other.line + 1);
      break;
    }
    case Verdict::unverified:
      out += base::format(tr(": the report of %s was not checked (%s)"), call_of(teams[v.other.team]).c_str(),
                          teams[v.other.team].reason.in(tr).c_str());
      break;
    case Verdict::not_submitted:
      out += base::format(tr(": %s sent no report"), field(own, 2).c_str());
      if (v.unique) out += tr("; unique: no other team logged it");
      break;
    case Verdict::invalid:
      // An imported line that did not fit says why; otherwise check's messages (UTF-8 already).
      out += ": " + (static_cast<std::size_t>(v.line) < teams[team].line_reasons.size() &&
                             !teams[team].line_reasons[v.line].empty()
                         ? teams[team].line_reasons[v.line].in(tr)
                         : invalid_line_message(own, tr));
      break;
  }
  return out;
}

}  // namespace report::judge
