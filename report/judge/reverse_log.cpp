#include "report/judge/reverse_log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "base/counted.h"
#include "base/text_format.h"
#include "logfile/line_fields.h"
#include "logfile/relay_chain.h"
#include "report/cp866_text.h"
#include "report/judge/match.h"
#include "report/judge/reasons.h"
#include "report/judge/text.h"

namespace report::judge {

namespace {

// One contact with a call that sent no report, as a team logged it.
struct Heard {
  int minute;  // corrected by the logging team's clock; -1 when its Time is no time
  int team;
  int line;
  std::optional<int> received;  // what the call sent: the logging team's Received
  std::optional<int> sent;      // what the call received: the logging team's Sent
};

std::string six(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06d", v);
  return buf;
}

std::string three(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d", v % 1000);
  return buf;
}

std::string hhmm(int minute) {
  if (minute < 0) return "----";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d", minute / 60 % 100, minute % 60);
  return buf;
}

std::string where(const std::vector<Team>& teams, const Heard& h, const base::Tr& tr) {
  return base::format(tr("%s line %d"), cp866_to_utf8(teams[h.team].call).c_str(), h.line + 1);
}

// Serials wrap from 999 to 000: a step from the last hundred to the first is forward.
bool out_of_order(int before, int after) {
  return after <= before && !(before >= 900 && after < 100);
}

}  // namespace

std::string reverse_logs_text(const std::vector<Team>& teams, const Results& results,
                              const Language& language) {
  const base::Tr& tr = language.tr;
  std::map<std::string, std::vector<Heard>> by_call;
  for (std::size_t t = 0; t < teams.size(); ++t) {
    if (!teams[t].checked()) continue;
    const TeamResult& r = results.teams[t];
    for (const LineVerdict& v : r.lines) {
      if (v.verdict != Verdict::not_submitted) continue;
      const logfile::Line& line = teams[t].report->lines[v.line];
      std::string call(logfile::trim_right(logfile::field_text(line, 2)));
      for (char& c : call)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      int m = line_minute(line);
      if (m >= 0 && r.clock_offset) m += *r.clock_offset;
      by_call[call].push_back({m, static_cast<int>(t), v.line,
                               logfile::digits_value(logfile::field_text(line, 3)),
                               logfile::digits_value(logfile::field_text(line, 4))});
    }
  }

  std::string out =
      std::string(tr("Reverse logs of the calls that sent no report: their contacts as the others "
                     "logged them, in time order.")) +
      "\n" + tr("For the judges only; no score depends on them.") + "\n";
  if (by_call.empty()) return out + "\n" + tr("No call without a report was logged.") + "\n";
  for (auto& [call, heard] : by_call) {
    // In time order; within a minute, which the logs cannot order, by serial.
    std::stable_sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) {
      if (a.minute != b.minute) return a.minute < b.minute;
      return a.received.value_or(-1) % 1000 < b.received.value_or(-1) % 1000;
    });
    out += "\n" + cp866_to_utf8(call) + ": " + base::counted(heard.size(), "contact", "contacts", tr) + "\n" +
           // TRANSLATORS: the heading of a reverse log's table; each word above its column (Time 6 columns
           // wide, Serial 8, Logged by 11, Line 6).
           tr("Time  Serial  Logged by  Line  Their line") + "\n";
    std::vector<std::string> findings;
    const Heard* prev = nullptr;
    for (const Heard& h : heard) {
      out += hhmm(h.minute) + "  " + padded(h.received ? three(*h.received) : "---", 6, true) + "  " +
             padded(cp866_to_utf8(teams[h.team].call), 9) + "  " +
             padded(std::to_string(h.line + 1), 4, true) + "  " +
             line_text(teams[h.team].report->lines[h.line]) + "\n";
      if (prev && prev->received && h.received) {
        const int before = *prev->received % 1000, now = *h.received % 1000;
        if (out_of_order(before, now)) {
          findings.push_back(base::format(
              tr("serial %s at %s (%s) comes after serial %s at %s (%s): out of order"), three(now).c_str(),
              hhmm(h.minute).c_str(), where(teams, h, tr).c_str(), three(before).c_str(),
              hhmm(prev->minute).c_str(), where(teams, *prev, tr).c_str()));
        } else if (now == (before + 1) % 1000 && prev->sent) {
          // What the call sent next follows from what it received and sent on the contact before.
          const int expected = logfile::relay_sent_after(*prev->sent, *prev->received);
          if (*h.received != expected)
            findings.push_back(
                base::format(tr("relay link from serial %s to %s does not hold: %s received %s, %s "
                                "sent %s, so the call should have sent %s"),
                             three(before).c_str(), three(now).c_str(), where(teams, h, tr).c_str(),
                             six(*h.received).c_str(), where(teams, *prev, tr).c_str(),
                             six(*prev->sent).c_str(), six(expected).c_str()));
        }
      }
      prev = &h;
    }
    for (const std::string& f : findings) out += "  " + f + "\n";
  }
  return out;
}

}  // namespace report::judge
