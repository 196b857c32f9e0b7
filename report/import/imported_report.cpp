/*
 * Turns a SourceLog, the text values a reader found, into the fixed-width record of the log
 * program, and gathers a translatable reason for what does not fit. fit_report drives it:
 * fit_entry fills the call sign, points, position and members, then fit_line lays out one contact
 * at a time. The checking helpers add their reasons to a list or phrase passed in, so one bad
 * value need not stop the rest. Contacts' reasons wait in a list of their own and join the
 * entry's, by input line, at the end.
 */
#include "report/import/imported_report.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/ascii.h"
#include "base/counted.h"
#include "base/cp866.h"
#include "base/messages.h"
#include "base/phrase.h"
#include "base/text_format.h"
#include "logfile/line_fields.h"
#include "report/import/text_lines.h"

namespace report::import {

namespace {

using logfile::kLineLen;

// The program's labels and first values of the entry strings (CP866).
constexpr auto kCallLabel = con::cp866("Позывной      - ");
constexpr auto kPointsLabel = con::cp866("Заявлено очков - ");
constexpr auto kFirstPosition = con::cp866("Номер позиции   - 0 ");
// A label must fill exactly the columns before its value, so a reworded label has to keep its
// length or the value lands in the wrong place.
static_assert(std::string_view(kCallLabel).size() == logfile::kCallValue &&
              std::string_view(kPointsLabel).size() == logfile::kRezultValue);

// What the member form keeps of a value: the field's places filled with blanks behind it.
constexpr std::size_t kNamePlaces = 53, kMemberCallPlaces = 9;

constexpr std::size_t kCallPlaces = 4;  // the Call column, and the entry's call sign

std::string quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

bool letters_and_digits(std::string_view s) {
  for (char c : s)
    if (!con::is_letter(static_cast<unsigned char>(c)) && !con::is_digit(static_cast<unsigned char>(c)))
      return false;
  return true;
}

// How a reason names a value: a field's name, the same in every language, or a message (marked N_).
struct ValueName {
  // Phrases copy this pointer and read it only when they are put into words, so the text must
  // outlive them; the callers pass string literals.
  const char* text;
  bool message = false;
  const char* in(const base::Tr& tr) const { return message ? tr(text) : text; }
};

// A call sign for a column of `places`: in capitals, letters and digits; "" and the reason added to why
// when it does not fit.
std::string fit_call(std::string_view raw, std::size_t places, ValueName what,
                     std::vector<base::Phrase>& why) {
  // Length is checked before characters, and in bytes, so a call gets at most one reason: "ab1cd"
  // becomes AB1CD and is refused as 5 against 4. An empty result means that a reason was added.
  std::string call = upper_ascii(trim(raw));
  if (call.empty()) {
    why.emplace_back([what](const base::Tr& tr) { return base::format(tr("%s is missing"), what.in(tr)); });
  } else if (call.size() > places) {
    why.emplace_back([what, call, places](const base::Tr& tr) {
      return base::format(places == kCallPlaces ? tr("%s %s does not fit the log's %zu-character Call field")
                                                : tr("%s %s does not fit the log's %zu-character field"),
                          what.in(tr), quoted(call).c_str(), places);
    });
  } else if (!letters_and_digits(call)) {
    why.emplace_back([what, call](const base::Tr& tr) {
      return base::format(tr("%s %s holds characters other than letters and digits"), what.in(tr),
                          quoted(call).c_str());
    });
  } else {
    return call;
  }
  return {};
}

bool six_digits(std::string_view s) {
  return s.size() == 6 && logfile::all_digits(s);
}

// The reasons a contact does not fit, one after another; empty for none.
base::Phrase joined(std::vector<base::Phrase> reasons) {
  if (reasons.empty()) return {};
  if (reasons.size() == 1) return std::move(reasons.front());
  return base::Phrase([reasons = std::move(reasons)](const base::Tr& tr) {
    std::string all;
    for (const base::Phrase& r : reasons) all += (all.empty() ? "" : "; ") + r.in(tr);
    return all;
  });
}

// The line of contact number nn (from 1) for q, and the reasons it does not fit (none when it fits).
std::vector<base::Phrase> fit_line(const SourceQso& q, std::size_t nn, logfile::Line& line) {
  // Starting from blanks lets put copy just the text it is given: a call of 3 characters leaves
  // the fourth place blank, and a column that fails its check stays blank.
  std::memset(line.text.data(), ' ', kLineLen);
  line.stored_length = kLineLen;
  line.stored_plain = false;
  auto put = [&](std::size_t field, std::string_view text) {
    std::memcpy(line.text.data() + logfile::kFieldStart[field], text.data(), text.size());
  };
  char number[4];
  number[0] = static_cast<char>('0' + nn / 100 % 10);
  number[1] = static_cast<char>('0' + nn / 10 % 10);
  number[2] = static_cast<char>('0' + nn % 10);
  put(0, std::string_view(number, 3));
  // A contact the reader refused may lack its other values, and checking them would only pile up
  // reasons that follow from the first; the line keeps just its number.
  if (!q.refused.empty()) return {q.refused};
  std::vector<base::Phrase> why;
  if (q.time.size() != 4 || !logfile::minutes_of_day(q.time))
    why.emplace_back([time = q.time](const base::Tr& tr) {
      return base::format(tr("time %s is not a valid HHMM (UTC)"), quoted(time).c_str());
    });
  else
    put(1, q.time);
  std::string call = fit_call(q.call, kCallPlaces, {"Call"}, why);
  put(2, call);
  // The received exchange stands before the sent one here, the reverse of a Cabrillo QSO: line.
  if (six_digits(q.received))
    put(3, q.received);
  else
    why.emplace_back([received = q.received](const base::Tr& tr) {
      return base::format(tr("received exchange %s is not 6 digits"), quoted(received).c_str());
    });
  if (six_digits(q.sent))
    put(4, q.sent);
  else
    why.emplace_back([sent = q.sent](const base::Tr& tr) {
      return base::format(tr("sent exchange %s is not 6 digits"), quoted(sent).c_str());
    });
  // A line the log reads as no contact would drop the contact from check and the judge.
  if (why.empty() && !logfile::is_contact(line))
    why.emplace_back([call](const base::Tr& tr) {
      return base::format(call == "R"
                              ? tr("Call %s with received exchange 000000 reads in the log as the empty "
                                   "line Enter leaves, not as a contact")
                              : tr("Call %s is a keyword of the log editor (ZEBU, DUP0 to DUP9), not a "
                                   "contact"),
                          quoted(call).c_str());
    });
  // A good call may already have been copied in beside, say, a bad time, so its four places are
  // cleared; a time and exchanges that fit stay.
  if (!why.empty()) put(2, "    ");  // a placeholder line has a blank Call: an invalid line
  return why;
}

// A text for a member record: UTF-8 (ASCII the usual case) into CP866, printable, within `places`.
std::string fit_text(std::string_view utf8, std::size_t places, const char* what, base::Phrase& why) {
  std::string cp866;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t u = con::next_utf8(utf8, i);
    const int b = u < 0x20 || u == 0x7F ? -1 : con::unicode_to_cp866(u);
    if (b < 0x20) {
      why = base::Phrase([what](const base::Tr& tr) {
        return base::format(tr("%s holds a character the log cannot hold"), what);
      });
      return {};
    }
    cp866 += static_cast<char>(b);
  }
  // Measured after conversion, when each character is one byte: 53 Cyrillic letters take 106 bytes
  // of UTF-8 yet fit 53 places.
  if (cp866.size() > places) {
    why = base::Phrase([what, text = std::string(utf8), places](const base::Tr& tr) {
      return base::format(tr("%s %s does not fit the member form's %zu-character field"), what,
                          quoted(text).c_str(), places);
    });
    return {};
  }
  return cp866;
}

// value into a record field as the member form leaves it: blanks up to `places`, then a NUL.
template <std::size_t N>
void put_member(char (&field)[N], const std::string& value, std::size_t places) {
  static_assert(N > kMemberCallPlaces);
  // The value must be no longer than places, which the callers check, and places less than N so
  // that a NUL follows the blanks: AB1 in 9 places becomes AB1, six blanks, then zeros to the end.
  std::memset(field, 0, N);
  std::memset(field, ' ', places);
  std::memcpy(field, value.data(), value.size());
}

// Fills the report's entry from the header's values; one that fails adds a note under its input
// line and leaves the default. The call, points and position strings are set even when the log
// gives no values for them.
void fit_entry(const SourceLog& log, Imported& out) {
  logfile::Report& r = out.report;
  auto refuse = [&](std::size_t line, base::Phrase why) { out.refused.push_back({line, std::move(why)}); };
  std::string call;
  if (log.call.given()) {
    std::vector<base::Phrase> call_why;
    call = fit_call(
        log.call.text, kCallPlaces,
        log.format == Format::cabrillo ? ValueName{"CALLSIGN"} : ValueName{N_("the call sign"), true},
        call_why);
    if (!call_why.empty())
      refuse(log.call.line, base::Phrase([why = call_why.front()](const base::Tr& tr) {
               return base::format(tr("%s (the entry's call sign)"), why.in(tr).c_str());
             }));
  }
  base::Phrase why;
  r.call = entry_call(call);
  std::string points;
  if (log.claimed.given()) {
    std::string_view p = trim(log.claimed.text);
    // The number as the entry keeps it, without leading zeros; none claimed (0) is what a new log shows.
    if (p.size() <= 3 && logfile::all_digits(p))
      points = std::string(p.substr(std::min(p.find_first_not_of('0'), p.size())));
    else
      refuse(log.claimed.line, base::Phrase([p = std::string(p)](const base::Tr& tr) {
               return base::format(tr("CLAIMED-SCORE %s does not fit the entry's claimed points, 3 digits"),
                                   quoted(p).c_str());
             }));
  }
  r.rezult = entry_points(points);
  r.position = entry_position();
  if (log.name.given()) {
    why = {};
    std::string name = fit_text(trim(log.name.text), kNamePlaces, "NAME", why);
    if (why.empty())
      put_member(r.members[0].full_name, name, kNamePlaces);
    else
      refuse(log.name.line, why);
  }
  // The whole list is refused at once, under the line of the first call sign beyond the team,
  // instead of keeping the first few. Call sign, points and name are already settled and stay.
  if (log.operators.size() > r.members.size()) {
    refuse(log.operators[r.members.size()].line,
           base::Phrase([given = log.operators.size(), members = r.members.size()](const base::Tr& tr) {
             return base::format(
                 tr("the operators are %zu call signs; a team has %zu members, so none is taken"), given,
                 members);
           }));
    return;
  }
  // A refused operator leaves member m untouched and the next still goes to m + 1, so members keep
  // their places in the list.
  for (std::size_t m = 0; m < log.operators.size(); ++m) {
    why = {};
    std::string op = upper_ascii(trim(log.operators[m].text));
    if (op.size() > kMemberCallPlaces)
      why = base::Phrase([op](const base::Tr& tr) {
        return base::format(tr("operator %s does not fit the member form's %zu-character call sign"),
                            quoted(op).c_str(), static_cast<std::size_t>(kMemberCallPlaces));
      });
    for (char c : op)
      if (!(con::is_letter(static_cast<unsigned char>(c)) || con::is_digit(static_cast<unsigned char>(c)) ||
            c == '/')) {
        why = base::Phrase([op](const base::Tr& tr) {
          return base::format(tr("operator %s holds characters other than letters, digits and \"/\""),
                              quoted(op).c_str());
        });
        break;
      }
    if (why.empty())
      put_member(r.members[m].callsign, op, kMemberCallPlaces);
    else
      refuse(log.operators[m].line, why);
  }
}

}  // namespace

const char* format_title(Format format) {
  return format == Format::cabrillo ? "Cabrillo" : "ADIF";
}

// The call is cut or filled to four places behind the label: "AB1" gives "AB1 " and then one more
// blank, and an empty call gives NONE.
std::string entry_call(std::string_view call) {
  std::string v = call.empty() ? std::string("NONE") : std::string(call);
  v.resize(kCallPlaces, ' ');
  return std::string(kCallLabel.c_str()) + v + " ";
}

std::string entry_points(std::string_view points) {
  if (points.empty()) return std::string(kPointsLabel.c_str()) + " 0 ";
  std::string v(points);
  v.resize(3, ' ');
  return std::string(kPointsLabel.c_str()) + v;
}

std::string entry_position() {
  return kFirstPosition.c_str();
}

Imported fit_report(const SourceLog& log, Refused refused) {
  Imported out;
  out.format = log.format;
  out.ignored = log.ignored;
  out.contacts = log.qsos.size();
  if (!log.error.empty()) {
    out.error = log.error;
    return out;
  }
  out.refused = log.refused;
  fit_entry(log, out);
  std::vector<LineNote> refused_qsos;
  // The number of lines the report would need: under skip the contacts that fit, counted in the
  // loop, otherwise every contact.
  std::size_t keep = refused == Refused::skip ? 0 : log.qsos.size();
  out.report.lines.reserve(std::min(log.qsos.size(), logfile::kMaxLines));
  for (const SourceQso& q : log.qsos) {
    // Dates are taken before the fit is judged, so a refused contact's date is listed too; each
    // appears once, in order of first appearance.
    if (!q.date.empty() && std::find(out.dates.begin(), out.dates.end(), q.date) == out.dates.end())
      out.dates.push_back(q.date);
    logfile::Line line;
    // A skipped contact leaves lines.size() as it was, so the next one takes its number and the
    // report is numbered without gaps.
    std::vector<base::Phrase> whys = fit_line(q, out.report.lines.size() + 1, line);
    const bool fits = whys.empty();
    base::Phrase why = joined(std::move(whys));
    if (!fits) refused_qsos.push_back({q.line, why, true});
    if (refused == Refused::skip) keep += fits ? 1 : 0;
    if (fits || refused == Refused::placeholder) {
      if (out.report.lines.size() == logfile::kMaxLines) continue;  // counted below, never written
      out.report.lines.push_back(line);
      // One reason per report line, empty for a contact that fits, so both lists share an index.
      if (refused == Refused::placeholder) out.line_reasons.push_back(std::move(why));
    }
  }
  if (keep > logfile::kMaxLines) {
    out.error = base::Phrase([keep](const base::Tr& tr) {
      return base::format(tr("%s, more than the %zu a log holds"),
                          base::counted(keep, "contact", "contacts", tr).c_str(),
                          static_cast<std::size_t>(logfile::kMaxLines));
    });
    out.too_many = true;
    // Lines cut at the limit would pass for a complete log, so none is handed out; the entry and
    // the dates stay.
    out.report.lines.clear();
    out.line_reasons.clear();
    return out;
  }
  // Entry lines and contacts together, by input line.
  out.refused.insert(out.refused.end(), refused_qsos.begin(), refused_qsos.end());
  // The sort is stable because an ADIF record's entry notes and its contact's note can share a
  // line number; the entry's, put in first, stay ahead.
  std::stable_sort(out.refused.begin(), out.refused.end(),
                   [](const LineNote& a, const LineNote& b) { return a.line < b.line; });
  return out;
}

}  // namespace report::import
