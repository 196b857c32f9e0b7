#include "report/judge/match.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "base/ascii.h"
#include "logfile/dupe_window.h"
#include "logfile/line_fields.h"
#include "logfile/relay_chain.h"
#include "report/judge/line_check.h"
#include "report/judge/score.h"

namespace report::judge {

namespace {

// A call sign as one number: its four characters padded with blanks, letters in upper case, the first
// character in the highest byte, so that keys order as the call signs do.
using CallKey = std::uint32_t;

CallKey call_key(std::string_view call) {
  CallKey k = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    auto c = static_cast<unsigned char>(i < call.size() ? call[i] : ' ');
    if (con::is_lower(c)) c = static_cast<unsigned char>(c - 'a' + 'A');
    k = (k << 8) | c;
  }
  return k;
}

// An exchange column as its number, 0 to 999999, or kNoExchange when it is not six digits: that value
// agrees with nothing, itself included.
constexpr std::uint32_t kNoExchange = 0xFFFFFFFFu;

std::uint32_t exchange_of(std::string_view six) {
  if (six.size() != 6 || !logfile::all_digits(six)) return kNoExchange;
  return static_cast<std::uint32_t>(*logfile::digits_value(six));
}

bool one_key_off(CallKey a, CallKey b) {
  int first = -1, count = 0;
  for (int i = 0; i < 4; ++i) {
    if (((a >> (24 - 8 * i)) & 0xFF) != ((b >> (24 - 8 * i)) & 0xFF)) {
      if (count++ == 0) first = i;
    }
  }
  if (count == 1) return true;
  if (count != 2 || first == 3) return false;
  auto byte = [](CallKey k, int i) { return (k >> (24 - 8 * i)) & 0xFF; };
  return byte(a, first) == byte(b, first + 1) && byte(a, first + 1) == byte(b, first);
}

constexpr int kNoTime = std::numeric_limits<int>::min() / 4;  // a Time that is no valid HHMM

// What the matching reads of one contact line, once.
struct Contact {
  std::uint32_t received;
  std::uint32_t sent;
  std::uint32_t
      implied;  // the Sent the relay chain implies where the written one breaks it, else kNoExchange
  int minute;   // as logged; kNoTime when the Time is no valid HHMM
  int team;
  int line;
  CallKey named;
  int named_team;  // the team the Call names; -1 when none, or when the Call is invalid
  bool invalid;    // an error of check's line check
  bool bad_call;   // the Call is what is invalid
};

// Whether received number r is what line x sent: its written Sent, or the one its relay chain implies.
bool received_from(std::uint32_t r, const Contact& x) {
  return r != kNoExchange && (r == x.sent || r == x.implied);
}

// Whether two lines' exchanges agree both ways.
bool exchanges_agree(const Contact& a, const Contact& b) {
  return received_from(a.received, b) && received_from(b.received, a);
}

struct BustedKey {
  CallKey named;
  std::uint32_t sent;
  bool operator==(const BustedKey&) const = default;
};
struct BustedKeyHash {
  std::size_t operator()(const BustedKey& k) const {
    return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(k.sent) << 32 | k.named) *
                                      0x9E3779B97F4A7C15ULL);
  }
};

// How a line came to its partner.
enum class Link : std::uint8_t { none, exchange, time, busted, busted_partner };

// The median of v (the mean of the two middle values for an even count); v is reordered.
double median_of(std::vector<double>::iterator begin, std::vector<double>::iterator end) {
  auto n = end - begin;
  auto mid = begin + n / 2;
  std::nth_element(begin, mid, end);
  if (n % 2 == 1) return *mid;
  return (*mid + *std::max_element(begin, mid)) / 2;
}

class Matcher {
 public:
  Matcher(const std::vector<Team>& teams, const Options& options) : teams_(teams), options_(options) {}

  Matching run() {
    index_teams();
    collect_contacts();
    sort_by_pair();
    pair_runs(&Matcher::pair_by_exchange);
    pair_invalid_calls();
    estimate_clocks();
    if (corrected_any_) {
      // Once more on the field's clock, so that of two lines whose exchanges both agree (a line keyed
      // twice) the nearer in true time is taken.
      std::fill(partner_.begin(), partner_.end(), -1);
      std::fill(link_.begin(), link_.end(), Link::none);
      pair_runs(&Matcher::pair_by_exchange);
      pair_invalid_calls();
    }
    pair_runs(&Matcher::pair_by_time);
    pair_busted_calls();
    find_nearest_lines();
    return classify();
  }

 private:
  void index_teams() {
    team_keys_.resize(teams_.size());
    team_of_.reserve(teams_.size() * 2);
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      team_keys_[t] = call_key(teams_[t].call);
      if (!teams_[t].call.empty()) team_of_.emplace(team_keys_[t], static_cast<int>(t));
    }
    offset_.assign(teams_.size(), 0);
  }

  void collect_contacts() {
    std::size_t total = 0;
    for (const Team& t : teams_)
      if (t.checked()) total += t.report->lines.size();
    contacts_.reserve(total);
    first_contact_.assign(teams_.size() + 1, 0);
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      first_contact_[t] = static_cast<int>(contacts_.size());
      if (!teams_[t].checked()) continue;
      const auto& lines = teams_[t].report->lines;
      std::uint32_t before_received = kNoExchange, before_sent = kNoExchange;  // of the line before
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const logfile::Line& line = lines[i];
        const std::uint32_t received = exchange_of(logfile::field_text(line, 3));
        const std::uint32_t sent = exchange_of(logfile::field_text(line, 4));
        std::uint32_t implied = kNoExchange;
        if (before_received != kNoExchange && before_sent != kNoExchange && sent != kNoExchange) {
          const auto chain = static_cast<std::uint32_t>(
              logfile::relay_sent_after(static_cast<int>(before_received), static_cast<int>(before_sent)));
          if (chain != sent) implied = chain;
        }
        before_received = received;
        before_sent = sent;
        if (!logfile::is_contact(line)) continue;
        bool invalid = may_be_invalid(line) && !invalid_line_message(line).empty();
        const int minute = line_minute(line);
        std::string_view call = logfile::trim_right(logfile::field_text(line, 2));
        bool bad_call = invalid && !plain_call(call);
        CallKey named = call_key(call);
        auto found = bad_call ? team_of_.end() : team_of_.find(named);
        contacts_.push_back({received, sent, implied, minute < 0 ? kNoTime : minute, static_cast<int>(t),
                             static_cast<int>(i), named, found == team_of_.end() ? -1 : found->second,
                             invalid, bad_call});
      }
    }
    first_contact_[teams_.size()] = static_cast<int>(contacts_.size());
    partner_.assign(contacts_.size(), -1);
    link_.assign(contacts_.size(), Link::none);
    out_.resize(teams_.size());
    for (std::size_t t = 0; t < teams_.size(); ++t)
      out_[t].lines.resize(static_cast<std::size_t>(first_contact_[t + 1] - first_contact_[t]));
  }

  static bool plain_call(std::string_view call) {
    if (call.empty()) return false;
    for (char c : call) {
      auto b = static_cast<unsigned char>(c);
      if (!con::is_letter(b) && !con::is_digit(b)) return false;
    }
    return true;
  }

  bool checked_team(int t) const { return t >= 0 && teams_[t].checked(); }

  LineVerdict& verdict_of(int c) {
    return out_[contacts_[c].team].lines[c - first_contact_[contacts_[c].team]];
  }

  // A line's minute on the field's clock: as logged, corrected by its team's offset.
  int corrected(int c) const {
    const Contact& l = contacts_[c];
    return l.minute == kNoTime ? kNoTime : l.minute + offset_[l.team];
  }

  // The lines that can pair (naming another checked team), as indexes into contacts_, sorted by the two
  // teams they join: two passes of a counting sort, stable, so that each run holds the first team's lines
  // and then the other's, each side in log order.
  void sort_by_pair() {
    std::vector<int> lines;
    for (std::size_t c = 0; c < contacts_.size(); ++c) {
      const Contact& l = contacts_[c];
      if (checked_team(l.named_team) && l.named_team != l.team) lines.push_back(static_cast<int>(c));
    }
    auto low = [&](int c) { return std::min(contacts_[c].team, contacts_[c].named_team); };
    auto high = [&](int c) { return std::max(contacts_[c].team, contacts_[c].named_team); };
    std::vector<int> sorted(lines.size());
    std::vector<int> start(teams_.size() + 1);
    auto counting_sort = [&](const std::vector<int>& in, std::vector<int>& out, auto key) {
      std::fill(start.begin(), start.end(), 0);
      for (int c : in) ++start[key(c) + 1];
      for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
      for (int c : in) out[start[key(c)]++] = c;
    };
    counting_sort(lines, sorted, high);
    counting_sort(sorted, lines, low);
    order_ = std::move(lines);
    for (std::size_t i = 0; i < order_.size();) {
      std::size_t j = i, split = i;
      const int lo = low(order_[i]), hi = high(order_[i]), first = contacts_[order_[i]].team;
      while (j < order_.size() && low(order_[j]) == lo && high(order_[j]) == hi) {
        if (contacts_[order_[j]].team == first) split = j + 1;
        ++j;
      }
      runs_.push_back({static_cast<int>(i), static_cast<int>(split), static_cast<int>(j)});
      i = j;
    }
  }

  // True when a line at minute b lies nearer in time to minute a than one at minute best (or is as near and
  // earlier). A minute that is no time lies farthest.
  static bool nearer(int a, int b, int best) {
    auto gap = [a](int m) {
      return a == kNoTime || m == kNoTime ? std::numeric_limits<int>::max() : std::abs(a - m);
    };
    int db = gap(b), dbest = gap(best);
    return db != dbest ? db < dbest : b < best;
  }

  static bool within(int m1, int m2, int window) {
    return m1 != kNoTime && m2 != kNoTime && std::abs(m1 - m2) <= window;
  }

  // Each run of two teams' lines, the team with the smaller call sign taking its lines in log order.
  void pair_runs(void (Matcher::*pair_one)(int, int, int)) {
    for (const Run& run : runs_) {
      bool first_leads = run.split == run.end || team_keys_[contacts_[order_[run.begin]].team] <
                                                     team_keys_[contacts_[order_[run.split]].team];
      if (first_leads) {
        for (int i = run.begin; i < run.split; ++i) (this->*pair_one)(order_[i], run.split, run.end);
      } else {
        for (int i = run.split; i < run.end; ++i) (this->*pair_one)(order_[i], run.begin, run.split);
      }
    }
  }

  // Line a takes the nearest unpaired line of order_[begin, end) whose exchanges agree both ways with it,
  // within the exchange window where both times are valid.
  void pair_by_exchange(int a, int begin, int end) {
    if (partner_[a] >= 0) return;
    int best = -1;
    for (int j = begin; j < end; ++j) {
      int b = order_[j];
      if (partner_[b] >= 0 || !exchanges_agree(contacts_[a], contacts_[b])) continue;
      if (contacts_[a].minute != kNoTime && contacts_[b].minute != kNoTime &&
          !within(corrected(a), corrected(b), options_.exchange_window))
        continue;
      if (best < 0 || nearer(corrected(a), corrected(b), corrected(best))) best = b;
    }
    if (best >= 0) link(a, best, Link::exchange);
  }

  // Line a takes the nearest unpaired line of order_[begin, end) within the time window, on the field's
  // clock.
  void pair_by_time(int a, int begin, int end) {
    if (partner_[a] >= 0 || contacts_[a].minute == kNoTime) return;
    const int ma = corrected(a);
    int best = -1, best_minute = kNoTime;
    for (int j = begin; j < end; ++j) {
      int b = order_[j];
      if (partner_[b] >= 0) continue;
      int mb = corrected(b);
      if (!within(ma, mb, options_.time_window)) continue;
      if (best < 0 || nearer(ma, mb, best_minute)) {
        best = b;
        best_minute = mb;
      }
    }
    if (best >= 0) link(a, best, Link::time);
  }

  void link(int a, int b, Link how) {
    partner_[a] = b;
    partner_[b] = a;
    link_[a] = link_[b] = how;
  }

  // A line naming a checked team pairs with a line of that team whose Call is invalid when the exchanges
  // agree both ways, within the exchange window.
  void pair_invalid_calls() {
    std::unordered_map<int, std::vector<int>> of_team;  // per team, its lines whose Call is invalid
    for (std::size_t c = 0; c < contacts_.size(); ++c)
      if (contacts_[c].bad_call) of_team[contacts_[c].team].push_back(static_cast<int>(c));
    if (of_team.empty()) return;
    for (int a : order_) {
      if (partner_[a] >= 0) continue;
      auto it = of_team.find(contacts_[a].named_team);
      if (it == of_team.end()) continue;
      int best = -1;
      for (int b : it->second) {
        if (partner_[b] >= 0 || !exchanges_agree(contacts_[a], contacts_[b])) continue;
        if (contacts_[a].minute != kNoTime && contacts_[b].minute != kNoTime &&
            !within(corrected(a), corrected(b), options_.exchange_window))
          continue;
        if (best < 0 || nearer(corrected(a), corrected(b), corrected(best))) best = b;
      }
      if (best >= 0) link(a, best, Link::exchange);
    }
  }

  // Each team's clock against the field, from its exchange-matched pairs with valid times: a pair of lines
  // at minutes ta and tb says that offset(a) - offset(b) = tb - ta. Solved for all teams together by
  // rounds of medians (each team's offset the median over its pairs of the partner's offset plus the
  // difference), then centred on the field (the median of the offsets found is 0).
  void estimate_clocks() {
    std::vector<int> count(teams_.size() + 1, 0);
    for (std::size_t c = 0; c < contacts_.size(); ++c)
      if (clock_pair(static_cast<int>(c))) ++count[contacts_[c].team + 1];
    for (std::size_t t = 0; t < teams_.size(); ++t) out_[t].clock_pairs = count[t + 1];
    for (std::size_t t = 1; t < count.size(); ++t) count[t] += count[t - 1];
    const std::vector<int> start = count;
    std::vector<int> partner_of(static_cast<std::size_t>(start.back()));  // per pair and side, the partner
    for (std::size_t c = 0; c < contacts_.size(); ++c)
      if (clock_pair(static_cast<int>(c))) partner_of[count[contacts_[c].team]++] = static_cast<int>(c);
    std::vector<bool> estimated(teams_.size(), false);
    std::vector<double> offset(teams_.size(), 0.0), next(teams_.size(), 0.0);
    for (std::size_t t = 0; t < teams_.size(); ++t)
      estimated[t] = start[t + 1] - start[t] >= std::max(1, options_.clock_min_pairs);
    std::vector<double> values(partner_of.size());
    for (int round = 0; round < 6; ++round) {
      for (std::size_t t = 0; t < teams_.size(); ++t) {
        if (!estimated[t]) continue;
        for (int k = start[t]; k < start[t + 1]; ++k) {
          const Contact& own = contacts_[partner_of[k]];
          const Contact& other = contacts_[partner_[partner_of[k]]];
          values[k] = offset[other.team] + other.minute - own.minute;
        }
        next[t] = median_of(values.begin() + start[t], values.begin() + start[t + 1]);
      }
      std::vector<double> found;
      for (std::size_t t = 0; t < teams_.size(); ++t)
        if (estimated[t]) found.push_back(next[t]);
      if (found.empty()) return;
      const double centre = median_of(found.begin(), found.end());
      bool moved = false;
      for (std::size_t t = 0; t < teams_.size(); ++t) {
        if (!estimated[t]) continue;
        double v = next[t] - centre;
        moved |= std::lround(v) != std::lround(offset[t]);
        offset[t] = v;
      }
      if (!moved && round > 0) break;
    }
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      if (!estimated[t]) continue;
      out_[t].clock_offset = static_cast<int>(std::lround(offset[t]));
      if (options_.clock_correction && *out_[t].clock_offset != 0) {
        offset_[t] = *out_[t].clock_offset;
        corrected_any_ = true;
      }
    }
  }

  bool clock_pair(int c) const {
    int p = partner_[c];
    return p >= 0 && link_[c] == Link::exchange && contacts_[c].minute != kNoTime &&
           contacts_[p].minute != kNoTime;
  }

  void pair_busted_calls() {
    // Lines still unpaired that name a checked team, by (the team they name, the exchange they sent).
    std::unordered_map<BustedKey, int, BustedKeyHash> heads;
    std::vector<int> next;
    auto add = [&](int c, std::uint32_t sent) {
      if (sent == kNoExchange) return;
      if (next.empty()) next.assign(2 * contacts_.size(), -1);
      auto [it, fresh] =
          heads.try_emplace(BustedKey{contacts_[c].named, sent}, 2 * c + (sent != contacts_[c].sent));
      if (!fresh) {
        next[2 * c + (sent != contacts_[c].sent)] = it->second;
        it->second = 2 * c + (sent != contacts_[c].sent);
      }
    };
    for (int c = static_cast<int>(contacts_.size()) - 1; c >= 0; --c) {
      if (partner_[c] >= 0 || !checked_team(contacts_[c].named_team)) continue;
      add(c, contacts_[c].sent);
      add(c, contacts_[c].implied);
    }
    if (heads.empty()) return;
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
      const int a = static_cast<int>(i);
      const Contact& line = contacts_[a];
      if (partner_[a] >= 0 || line.bad_call || line.received == kNoExchange) continue;
      auto it = heads.find(BustedKey{team_keys_[line.team], line.received});
      if (it == heads.end()) continue;
      const int ma = corrected(a);
      int best = -1, best_minute = kNoTime;
      for (int e = it->second; e >= 0; e = next[e]) {
        const int c = e / 2;
        const Contact& cand = contacts_[c];
        CallKey worked = team_keys_[cand.team];
        const int mc = corrected(c);
        if (cand.team == line.team || partner_[c] >= 0 || !received_from(cand.received, line) ||
            worked == line.named || !one_key_off(worked, line.named) || !within(ma, mc, options_.time_window))
          continue;
        if (best < 0 || nearer(ma, mc, best_minute)) {
          best = c;
          best_minute = mc;
        }
      }
      if (best < 0) continue;
      link(a, best, Link::busted_partner);
      link_[a] = Link::busted;
    }
  }

  // For each line left unpaired, the other team's unpaired line naming its team that lies nearest in time.
  void find_nearest_lines() {
    auto unpaired = [&](int c) { return partner_[c] < 0 && contacts_[c].minute != kNoTime; };
    auto nearest = [&](int c, int begin, int end) {
      const int mc = corrected(c);
      int best = -1, best_minute = kNoTime;
      for (int j = begin; j < end; ++j) {
        int b = order_[j];
        if (!unpaired(b)) continue;
        int mb = corrected(b);
        if (best < 0 || nearer(mc, mb, best_minute)) {
          best = b;
          best_minute = mb;
        }
      }
      if (best < 0) return;
      nearest_.emplace(c, best);
    };
    for (const Run& run : runs_) {
      for (int i = run.begin; i < run.split; ++i)
        if (unpaired(order_[i])) nearest(order_[i], run.split, run.end);
      for (int i = run.split; i < run.end; ++i)
        if (unpaired(order_[i])) nearest(order_[i], run.begin, run.split);
    }
  }

  LineRef ref(int c) const { return c < 0 ? LineRef{} : LineRef{contacts_[c].team, contacts_[c].line}; }

  // What pairing alone makes of a line, before dupes are looked at.
  void judge_pairing(int c, LineVerdict& v) {
    const Contact& line = contacts_[c];
    const int p = partner_[c];
    switch (link_[c]) {
      case Link::busted:
        v.verdict = Verdict::busted;
        v.other = ref(p);
        return;
      case Link::exchange:
      case Link::time:
      case Link::busted_partner:
        v.verdict = received_from(line.received, contacts_[p]) ? Verdict::confirmed : Verdict::wrong_exchange;
        v.other = ref(p);
        // This line's written Sent is not what the partner received, but the Sent its chain implies is.
        v.sent_implied = line.implied != kNoExchange && contacts_[p].received == line.implied &&
                         contacts_[p].received != line.sent;
        return;
      case Link::none:
        break;
    }
    if (checked_team(line.named_team)) {
      v.verdict = Verdict::nil;
      auto it = nearest_.find(c);
      if (it != nearest_.end()) {
        v.other = ref(it->second);
        int off = std::abs(corrected(c) - corrected(it->second));
        v.minutes_off = static_cast<std::int16_t>(std::min(off, 32767));
      } else {
        v.other = {line.named_team, -1};
      }
    } else if (line.named_team >= 0) {
      v.verdict = Verdict::unverified;
      v.other = {line.named_team, -1};
    } else {
      v.verdict = Verdict::not_submitted;
    }
  }

  Matching classify() {
    // Per call sign that names no team, how many teams name it, for the uniques.
    std::unordered_map<CallKey, std::pair<int, int>> naming;  // call: the last team naming it, teams
    for (const Contact& l : contacts_) {
      if (l.named_team >= 0 || l.bad_call) continue;
      auto [it, fresh] = naming.try_emplace(l.named, l.team, 1);
      if (!fresh && it->second.first != l.team) it->second = {l.team, it->second.second + 1};
    }
    std::unordered_map<CallKey, int> anchor;  // per call sign, the latest credited line with it
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      anchor.clear();
      for (int c = first_contact_[t]; c < first_contact_[t + 1]; ++c) {
        const Contact& line = contacts_[c];
        LineVerdict& v = verdict_of(c);
        v.line = line.line;
        if (line.invalid) {
          v.verdict = Verdict::invalid;
          continue;
        }
        judge_pairing(c, v);
        auto it = anchor.find(line.named);
        if (it != anchor.end() && line.minute != kNoTime && contacts_[it->second].minute != kNoTime &&
            logfile::in_dupe_window(contacts_[it->second].minute, line.minute, options_.dupe_window)) {
          v = LineVerdict{};
          v.line = line.line;
          v.verdict = Verdict::dupe;
          v.other = ref(it->second);
          continue;
        }
        if (v.verdict == Verdict::not_submitted) v.unique = naming.at(line.named).second == 1;
        if (credited(v, options_)) anchor[line.named] = c;
      }
    }
    return std::move(out_);
  }

  // A run of order_: the lines of two teams that name each other, the first team's in [begin, split).
  struct Run {
    int begin, split, end;
  };

  const std::vector<Team>& teams_;
  const Options& options_;
  std::vector<CallKey> team_keys_;
  std::unordered_map<CallKey, int> team_of_;
  bool corrected_any_ = false;
  std::vector<int> offset_;  // per team, the minutes added to its times: its clock offset when corrected
  std::vector<Contact> contacts_;
  std::vector<int> first_contact_;  // per team, its first contact's index; one more entry for the end
  std::vector<int> partner_;        // the line paired with: the partner's, or the busting or busted one
  std::vector<Link> link_;
  std::unordered_map<int, int> nearest_;  // for a line left unpaired, the partner's nearest unpaired line
  std::vector<int> order_;
  std::vector<Run> runs_;
  Matching out_;
};

}  // namespace

int line_minute(const logfile::Line& line) {
  return logfile::minutes_of_day(logfile::field_text(line, 1)).value_or(-1);
}

bool one_call_off(std::string_view a, std::string_view b) {
  return one_key_off(call_key(a), call_key(b));
}

Matching match_contacts(const std::vector<Team>& teams, const Options& options) {
  return Matcher(teams, options).run();
}

}  // namespace report::judge
