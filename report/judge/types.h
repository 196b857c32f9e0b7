// The values the judge works on: the teams' reports as given, the judging options, the class of every
// contact line, and each team's tally, score and place. Plain values; the matching (match.h) and the
// scoring (score.h) fill them, the writers only read them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/phrase.h"
#include "logfile/dupe_window.h"
#include "logfile/report.h"

namespace report::judge {

struct Options {
  // Minutes: the same Call again less than this after a credited line is a dupe (logfile/dupe_window.h).
  int dupe_window = logfile::kDefaultDupeWindow;
  int time_window = 5;  // minutes, inclusive: how far the two halves of a contact may lie apart
  // Minutes, inclusive: how far apart two lines whose exchanges agree both ways may still be paired; half
  // a day (the default) or more: at any time gap, as two lines that agree both ways are one contact.
  int exchange_window = 720;
  int clock_min_pairs = 5;          // exchange-matched pairs a team's clock estimate needs
  bool clock_correction = true;     // whether times are corrected by the teams' clock offsets before pairing
  bool count_not_submitted = true;  // whether a contact with a team that sent no report is credited
  // The same for such a contact when no other team logged that call (a unique); unset: as
  // count_not_submitted.
  std::optional<bool> count_uniques;
  int points_per_qso = 1;
  int nil_penalty = 0;
  int busted_penalty = 0;
};

// One report given to the judge. A report that could not be read is "not checked": its team still counts as
// having sent a report, so that contacts with it are credited unverified.
struct Team {
  std::string file;                       // the path as given
  std::string call;                       // the team's call sign: four characters at most, no trailing blank
  std::optional<logfile::Report> report;  // the decoded report; empty when not checked
  base::Phrase reason;                    // why it was not checked
  std::string format;                     // "" for a report file; "Cabrillo" for a log read by the importer
  // An imported log's lines that did not fit: per line of report, empty or the importer's reason (the
  // line, its Call blank, is invalid), worded in the language of each publication. Empty for a report file.
  std::vector<base::Phrase> line_reasons;

  bool checked() const { return report.has_value(); }
};

enum class Verdict : std::uint8_t {
  confirmed,       // paired, and the received exchange is what the partner sent
  wrong_exchange,  // paired, but the received exchange differs from what the partner sent
  busted,          // the Call is one character off a team that logged this contact with agreeing exchanges
  nil,             // the Call is a team that sent a report, and its log holds no such contact
  dupe,            // the same Call again within the dupe window
  unverified,      // the Call is a team whose report was not checked
  not_submitted,   // the Call is no team that sent a report
  invalid,         // the line has an error of check's line check: not credited, no penalty, no dupe anchor
};

// What a not-in-log line's partner line is to it (LineVerdict::other).
enum class NilHint : std::uint8_t {
  none,      // no line of the partner names the team within the time window (other.line is -1)
  exchange,  // the partner's unpaired line naming the team whose exchange agrees one way
  numbers,   // the partner's line under another call that received what this line sent: a busted call
  near,      // the partner's nearest unpaired line naming the team within the time window
};

// A line of one team's report: indexes into the teams and into that team's report.lines.
struct LineRef {
  int team = -1;
  int line = -1;
  bool valid() const { return team >= 0; }
};

// The class of one contact line and what it was judged against.
struct LineVerdict {
  int line = 0;  // index into the team's report.lines
  Verdict verdict = Verdict::confirmed;
  // confirmed, wrong exchange: the partner's line it pairs with; busted: the line of the team really worked;
  // nil: the partner's line it is plausibly the same contact as (hint), or only the partner (line -1)
  // when there is none; unverified: the team not checked (line -1); dupe: the own earlier line it repeats
  // (within the dupe window, or a copy of it at any distance); invalid: nothing (its message is made from
  // the line itself: invalid_line_message, invalid_line.h).
  LineRef other;
  // nil with a line of the partner: how many minutes apart the two lines are, after clock correction; nil
  // without one: the time window; confirmed, wrong exchange: how far apart the pair is when that is more
  // than the time window on the logged and on the corrected times (credited, noted), else 0.
  std::int16_t minutes_off = 0;
  // nil with a line of the partner: the minutes the clock correction added to this line's time and to the
  // partner's.
  std::int16_t own_shift = 0;
  std::int16_t other_shift = 0;
  NilHint hint = NilHint::none;
  bool unique = false;  // not submitted, and the Call stands in no other team's log
  // This line's written Sent breaks its own relay chain, and the partner received the Sent the chain
  // implies: the line was judged on that Sent.
  bool sent_implied = false;
};

struct Tally {
  int lines = 0;  // contact lines
  int confirmed = 0;
  int wrong_exchange = 0;
  int busted = 0;
  int nil = 0;
  int dupes = 0;
  int unverified = 0;
  int not_submitted = 0;
  int invalid = 0;
  int uniques = 0;
  int cross_checked = 0;  // contact lines whose partner's report was checked (confirmed, wrong, busted, nil)
  int credited = 0;
  long long score = 0;
};

// A clock that drifted over the contest: its offset at its first exchange-matched pair and at its last
// (as TeamResult::clock_offset), and those lines' logged minutes of the day.
struct ClockDrift {
  int start_offset = 0;
  int end_offset = 0;
  int start_minute = 0;
  int end_minute = 0;
};

struct TeamResult {
  std::vector<LineVerdict> lines;  // one per contact line, in log order; empty when not checked
  // The team's clock against the field, in whole minutes, when estimated (at least
  // Options::clock_min_pairs exchange-matched pairs): positive when the team's clock is slow (its times lie
  // that many minutes behind its partners'), negative when fast. Reported, never penalised.
  std::optional<int> clock_offset;
  int clock_pairs = 0;  // the exchange-matched pairs the estimate rests on (also when too few for one)
  // Set when the offset changed over the contest by 2 minutes or more; its lines were then corrected by
  // the offset at their time (a running median over the pairs in log order).
  std::optional<ClockDrift> clock_drift;
  Tally tally;
  int place = 0;  // 1 for the best score, equal scores sharing a place; 0 when not checked
};

struct Results {
  std::vector<TeamResult> teams;  // parallel to the teams judged
  std::vector<int> ranking;       // checked teams, best first (equal scores by call sign)
  Tally total;                    // summed over the checked teams
};

}  // namespace report::judge
