#include "report/import/cabrillo_reader.h"

#include <algorithm>
#include <string>

#include "base/messages.h"
#include "base/phrase.h"
#include "base/text_format.h"
#include "report/import/text_lines.h"

namespace report::import {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The input taken line by line: LF ends a line, a CR before it is dropped.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : rest_(bytes) {
    if (rest_.substr(0, kBom.size()) == kBom) rest_.remove_prefix(kBom.size());
  }
  bool next(std::string_view& line) {
    if (rest_.empty()) return false;
    std::size_t end = rest_.find('\n');
    line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    ++number_;
    return true;
  }
  std::size_t number() const { return number_; }

 private:
  std::string_view rest_;
  std::size_t number_ = 0;
};

// A line "TAG: value": the tag as written and the value without its blanks; false for a line without a
// colon or with a blank inside its tag. Tags compare in either case (is).
bool split_tag(std::string_view line, std::string_view& tag, std::string_view& value) {
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  tag = trim(line.substr(0, colon));
  if (tag.empty() || tag.find_first_of(" \t") != std::string_view::npos) return false;
  value = trim(line.substr(colon + 1));
  return true;
}

bool is(std::string_view tag, std::string_view upper) {
  return same_upper(tag, upper);
}

bool four_digits(std::string_view s) {
  if (s.size() != 4) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A QSO: line's columns after the tag: freq mo date time call-sent exch-sent call-rcvd exch-rcvd [t].
void qso_of(SourceQso& q, std::size_t line, std::string_view value) {
  q.line = line;
  const Words w = words(value);
  if (w.size() >= 3) q.date = std::string(w[2]);
  if (w.size() < 4 || !four_digits(w[3])) {
    if (w.size() < 4)
      q.refused = base::Phrase::message(N_("no time (HHMM, UTC): the line ends before it"));
    else
      q.refused = base::Phrase([there = std::string(w[3])](const base::Tr& tr) {
        return base::format(tr("no time (HHMM, UTC) after the date: \"%s\" stands there"), there.c_str());
      });
    return;
  }
  q.time = std::string(w[3]);
  std::size_t after = w.size() - 4;
  // A transmitter number (0 or 1) may close the line of a two-transmitter station.
  if (after == 5 && w[8].size() == 1 && w[8][0] >= '0' && w[8][0] <= '9') after = 4;
  if (after != 4) {
    q.refused = base::Phrase([columns = w.size() - 4](const base::Tr& tr) {
      return base::format(tr("the exchange is not 6 digits each way: %zu columns after the time, where this "
                             "contest's log has 4 (call and exchange sent, call and exchange received)"),
                          columns);
    });
    return;
  }
  q.sent = std::string(w[5]);
  q.call = std::string(w[6]);
  q.received = std::string(w[7]);
}

// A single value of the header: kept the first time; again with the same value, nothing; with another, a
// refused line.
void keep(SourceLog& log, SourceValue& into, const char* tag, std::size_t line, std::string_view value) {
  if (!into.given()) {
    into = {std::string(value), line};
  } else if (into.text != value) {
    log.refused.push_back(
        {line, base::Phrase([tag, value = std::string(value), first = into](const base::Tr& tr) {
           return base::format(tr("%s \"%s\" differs from \"%s\" on line %zu"), tag, value.c_str(),
                               first.text.c_str(), first.line);
         })});
  }
}

}  // namespace

bool looks_like_cabrillo(std::string_view bytes) {
  Lines lines(bytes);
  for (std::string_view line; lines.next(line);) {
    line = trim(line);
    if (line.empty()) continue;
    std::string_view tag, value;
    return split_tag(line, tag, value) && is(tag, "START-OF-LOG");
  }
  return false;
}

SourceLog read_cabrillo(std::string_view bytes) {
  SourceLog log;
  log.format = Format::cabrillo;
  Lines lines(bytes);
  log.qsos.reserve(count_lines_ends(bytes) + 1);
  bool started = false, ended = false;
  for (std::string_view raw; lines.next(raw);) {
    const std::size_t n = lines.number();
    std::string_view line = trim(raw);
    if (line.empty()) continue;
    if (ended) {
      log.ignored.push_back({n, base::Phrase::message(N_("after END-OF-LOG:"))});
      continue;
    }
    std::string_view tag, value;
    const bool tagged = split_tag(line, tag, value);
    if (!started) {
      if (!tagged || !is(tag, "START-OF-LOG")) {
        log.error = base::Phrase([n](const base::Tr& tr) {
          return base::format(tr("line %zu: no START-OF-LOG: line before it, so no Cabrillo log"), n);
        });
        return log;
      }
      started = true;
      continue;
    }
    if (!tagged) {
      log.ignored.push_back({n, base::Phrase::message(N_("not a line \"TAG: value\""))});
    } else if (is(tag, "QSO")) {
      qso_of(log.qsos.emplace_back(), n, value);
    } else if (is(tag, "END-OF-LOG")) {
      ended = true;
    } else if (is(tag, "CALLSIGN")) {
      keep(log, log.call, "CALLSIGN", n, value);
    } else if (is(tag, "CLAIMED-SCORE")) {
      keep(log, log.claimed, "CLAIMED-SCORE", n, value);
    } else if (is(tag, "NAME")) {
      keep(log, log.name, "NAME", n, value);
    } else if (is(tag, "OPERATORS")) {
      // Several OPERATORS: lines may share the list; "@CALL" names the host station, no operator.
      const Words ops = words(value, true);
      for (std::size_t i = 0; i < ops.size(); ++i) {
        // More than Words keeps are still counted, as empty names, for the refusal that follows.
        std::string_view w = i < Words::kKept ? ops[i] : std::string_view("?");
        if (w.front() != '@') log.operators.push_back({std::string(w), n});
      }
    } else if (is(tag, "X-QSO")) {
      log.ignored.push_back({n, base::Phrase::message(N_(
                                    "X-QSO: line, a contact the log's sender marked as not to be counted"))});
    } else if (is(tag, "START-OF-LOG")) {
      log.error = base::Phrase([n](const base::Tr& tr) {
        return base::format(tr("line %zu: a second START-OF-LOG: line (two logs in one file?)"), n);
      });
      return log;
    }
    // Every other tag of the header (CONTEST, CATEGORY-..., SOAPBOX, ...) holds nothing the log keeps.
  }
  if (!started)
    log.error = base::Phrase::message(N_("empty: no START-OF-LOG: line"));
  else if (!ended)
    log.error = base::Phrase([last = lines.number()](const base::Tr& tr) {
      return base::format(tr("no END-OF-LOG: line after line %zu: the file may have been cut short"), last);
    });
  return log;
}

}  // namespace report::import
