#include "report/judge/match.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "base/ascii.h"
#include "logfile/dupe_window.h"
#include "logfile/line_fields.h"
#include "logfile/relay_chain.h"
#include "report/judge/invalid_line.h"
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

// An exchange column's number, 0 to 999999, or kNoExchange when it is not six digits: that value agrees
// with nothing, itself included.
constexpr std::uint32_t kNoExchange = 0xFFFFFFFFu;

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

constexpr int kDay = 24 * 60;

// How many minutes after minute a minute b lies, the shorter way round the clock: -720 to 719.
int clock_gap(int a, int b) {
  int d = b - a;  // corrected minutes lie within half a day of the day's: at most two days apart
  if (d >= kDay / 2) d -= kDay;
  if (d >= kDay / 2) d -= kDay;
  if (d < -kDay / 2) d += kDay;
  if (d < -kDay / 2) d += kDay;
  return d;
}

// How many minutes apart two valid minutes lie, the shorter way round the clock.
int apart(int a, int b) {
  return std::abs(clock_gap(a, b));
}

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

// A line as the pairing reads it, copied into the order of the pairs so that each run of two teams' lines
// is read in one stretch of memory.
struct PairLine {
  std::uint32_t received;
  std::uint32_t sent;
  std::uint32_t implied;
  int minute;
  int at;  // the minute on the field's clock: as logged, corrected by the team's clock at that time
  int team;
  int line;
  int contact;
};

// Whether received number r is what line x sent: its written Sent, or the one its relay chain implies.
template <typename L>
bool received_from(std::uint32_t r, const L& x) {
  return r != kNoExchange && (r == x.sent || r == x.implied);
}

// Whether two lines' exchanges agree both ways.
bool exchanges_agree(const PairLine& a, const PairLine& b) {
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

// The median of [begin, end) (the mean of the two middle values for an even count); the range is
// reordered.
float median_of(std::vector<float>::iterator begin, std::vector<float>::iterator end) {
  auto n = end - begin;
  auto mid = begin + n / 2;
  std::nth_element(begin, mid, end);
  if (n % 2 == 1) return *mid;
  return (*mid + *std::max_element(begin, mid)) / 2;
}

// The digits of a column of known width as a number, or -1 when one is no digit.
template <std::size_t Width>
int column_number(const char* p) {
  int v = 0;
  bool digits = true;
  for (std::size_t k = 0; k < Width; ++k) {
    unsigned d = static_cast<unsigned char>(p[k]) - static_cast<unsigned>('0');
    digits &= d <= 9;
    v = v * 10 + static_cast<int>(d);
  }
  return digits ? v : -1;
}

// The teams by call sign: open addressing in one small array, as it is asked for every line. The first
// team of a call sign keeps it.
class TeamTable {
 public:
  void reserve(std::size_t teams) {
    while ((std::size_t{1} << bits_) < 2 * teams + 2) ++bits_;
    slots_.assign(std::size_t{1} << bits_, Slot{});
  }
  void add(CallKey k, int team) {
    Slot& s = slot(k);
    if (s.team < 0) s = {k, team};
  }
  int find(CallKey k) const { return slot(k).team; }

 private:
  struct Slot {
    CallKey key = 0;
    int team = -1;
  };
  Slot& slot(CallKey k) { return const_cast<Slot&>(std::as_const(*this).slot(k)); }
  const Slot& slot(CallKey k) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (k * 0x9E3779B1u) >> (32 - bits_);; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.team < 0 || s.key == k) return s;
    }
  }
  unsigned bits_ = 1;
  std::vector<Slot> slots_;
};

// Per call sign, the latest credited line with it in one team's log: open addressing, emptied for the
// next team by a new generation rather than by clearing.
class AnchorTable {
 public:
  explicit AnchorTable(std::size_t lines) {
    while ((std::size_t{1} << bits_) < 2 * lines + 2) ++bits_;
    slots_.assign(std::size_t{1} << bits_, Slot{});
  }
  void next_team() { ++generation_; }
  int* find(CallKey k) {
    Slot& s = slot(k);
    return s.generation == generation_ ? &s.contact : nullptr;
  }
  void set(CallKey k, int contact) {
    Slot& s = slot(k);
    s = {k, generation_, contact};
  }

 private:
  struct Slot {
    CallKey key = 0;
    std::uint32_t generation = 0;
    int contact = -1;
  };
  Slot& slot(CallKey k) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (k * 0x9E3779B1u) >> (32 - bits_);; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.generation != generation_ || s.key == k) return s;
    }
  }
  unsigned bits_ = 1;
  std::uint32_t generation_ = 1;
  std::vector<Slot> slots_;
};

class Matcher {
 public:
  Matcher(const std::vector<Team>& teams, const Options& options) : teams_(teams), options_(options) {}

  Matching run() {
    index_teams();
    collect_contacts();
    order_by_pair();
    pair_by_exchange();
    estimate_clocks();
    if (corrected_any_) {
      // Once more on the field's clock, so that of two lines whose exchanges both agree (a line keyed
      // twice) the nearer in true time is taken.
      std::fill(pair_partner_.begin(), pair_partner_.end(), kFree);
      std::fill(pair_link_.begin(), pair_link_.end(), Link::none);
      pair_by_exchange();
    }
    pair_busted_by_exchange();
    pair_by_time();
    take_pairs();
    pair_busted_calls();
    explain_unpaired();
    return classify();
  }

 private:
  // A run of pairs_: the lines of two teams that name each other, the first team's in [begin, split).
  struct Run {
    int begin = 0, split = 0, end = 0;
  };

  // pair_partner_ of a line not yet paired (a line taken by a busted call has its partner_ set instead).
  static constexpr int kFree = -1;

  void index_teams() {
    team_keys_.resize(teams_.size());
    team_of_.reserve(teams_.size());
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      team_keys_[t] = call_key(teams_[t].call);
      if (!teams_[t].call.empty()) team_of_.add(team_keys_[t], static_cast<int>(t));
    }
    checked_.resize(teams_.size());
    for (std::size_t t = 0; t < teams_.size(); ++t) checked_[t] = teams_[t].checked();
  }

  void collect_contacts() {
    std::size_t total = 0;
    for (const Team& t : teams_)
      if (t.checked()) {
        total += t.report->lines.size();
        longest_ = std::max(longest_, t.report->lines.size());
      }
    contacts_.reserve(total);
    copy_of_.reserve(total);
    std::vector<SerialSlot> serials(1000);
    first_contact_.assign(teams_.size() + 1, 0);
    // The team found for the call of the line before: logs name the same few calls again and again.
    CallKey last_key = 0;
    int last_team = -1;
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      first_contact_[t] = static_cast<int>(contacts_.size());
      if (!teams_[t].checked()) continue;
      const auto& lines = teams_[t].report->lines;
      std::uint32_t before_received = kNoExchange, before_sent = kNoExchange;  // of the line before
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const logfile::Line& line = lines[i];
        const char* text = line.text.data();
        const int r = column_number<6>(text + logfile::kFieldStart[3]);
        const int snt = column_number<6>(text + logfile::kFieldStart[4]);
        const std::uint32_t received = r < 0 ? kNoExchange : static_cast<std::uint32_t>(r);
        const std::uint32_t sent = snt < 0 ? kNoExchange : static_cast<std::uint32_t>(snt);
        std::uint32_t implied = kNoExchange;
        if (sent != kNoExchange) {
          std::uint32_t chain = kNoExchange;
          if (i == 0)
            chain = static_cast<std::uint32_t>(logfile::kFirstLineSent);
          else if (before_received != kNoExchange && before_sent != kNoExchange)
            chain = static_cast<std::uint32_t>(
                logfile::relay_sent_after(static_cast<int>(before_received), static_cast<int>(before_sent)));
          if (chain != sent) implied = chain;
        }
        before_received = received;
        before_sent = sent;
        if (!logfile::is_contact(line)) continue;
        const int hhmm = column_number<4>(text + logfile::kFieldStart[1]);
        const std::optional<int> minute =
            hhmm < 0 ? std::nullopt : logfile::clock_minutes(hhmm / 100, hhmm % 100);
        std::string_view call = logfile::trim_right(logfile::field_text(line, 2));
        const bool plain = plain_call(call);
        // Check's message decides; the quick tests above only say when there may be one.
        const bool invalid = (!minute || !plain || r < 0 || snt < 0) && !invalid_line_message(line).empty();
        const bool bad_call = invalid && !plain;
        const CallKey named = call_key(call);
        int named_team = -1;
        if (!bad_call) {
          if (named != last_key) {
            last_key = named;
            last_team = team_of_.find(named);
          }
          named_team = last_team;
        }
        contacts_.push_back({received, sent, implied, minute ? *minute : kNoTime, static_cast<int>(t),
                             static_cast<int>(i), named, named_team, invalid, bad_call});
        find_copy(static_cast<int>(contacts_.size()) - 1, serials);
      }
    }
    first_contact_[teams_.size()] = static_cast<int>(contacts_.size());
    partner_.assign(contacts_.size(), -1);
    link_.assign(contacts_.size(), Link::none);
    at_.resize(contacts_.size());
    for (std::size_t c = 0; c < contacts_.size(); ++c) at_[c] = contacts_[c].minute;
    out_.resize(teams_.size());
    for (std::size_t t = 0; t < teams_.size(); ++t)
      out_[t].lines.resize(static_cast<std::size_t>(first_contact_[t + 1] - first_contact_[t]));
  }

  // Copies: a line whose Call and both exchanges equal an earlier line of the same log (a line or a block
  // keyed twice) is a dupe of the first such line, however far apart. The serials of a log are its own, so
  // that only a line with the Sent's serial of an earlier line can be one: per team, the first line with
  // each serial, in a table of 1,000 entries marked by team. Contact c, just collected.
  struct SerialSlot {
    int team = -1;
    int contact = -1;
  };
  void find_copy(int c, std::vector<SerialSlot>& first) {
    const Contact& l = contacts_[c];
    copy_of_.push_back(-1);
    if (l.invalid || l.sent == kNoExchange || l.received == kNoExchange) return;
    SerialSlot& s = first[l.sent % 1000];
    if (s.team != l.team) {
      s = {l.team, c};
      return;
    }
    const Contact& o = contacts_[s.contact];
    if (o.sent == l.sent && o.received == l.received && o.named == l.named) copy_of_.back() = s.contact;
  }

  bool copy(int c) const { return copy_of_[c] >= 0; }

  // Whether line c is one of the runs: it names another checked team, and is no copy.
  bool in_runs(int c) const {
    const Contact& l = contacts_[c];
    return checked_team(l.named_team) && l.named_team != l.team && !copy(c);
  }

  bool checked_team(int t) const { return t >= 0 && checked_[t]; }

  LineVerdict& verdict_of(int c) {
    return out_[contacts_[c].team].lines[c - first_contact_[contacts_[c].team]];
  }

  // A minute on the field's clock: as logged, corrected by the team's clock.
  static int corrected(const PairLine& l) { return l.at; }
  int corrected(int c) const { return at_[c]; }

  // The lines that can pair, copied in the order of the two teams they join: per team, its lines naming
  // another checked team sorted by that team (each in log order); then for two teams, the lines of the
  // one first in the list, then the other's, as one run. After the runs, the lines whose Call is invalid,
  // which pair only by the exchange. Copies take no part.
  void order_by_pair() {
    // Per team, its lines as (named team, contact) in one number, sorted: the team in the high half.
    std::vector<std::uint64_t> by_named;
    auto named_of = [&](int k) { return static_cast<int>(by_named[k] >> 32); };
    auto contact_of = [&](int k) { return static_cast<int>(by_named[k] & 0xFFFFFFFFu); };
    std::vector<int> seg_start(teams_.size() + 1, 0);
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      seg_start[t] = static_cast<int>(by_named.size());
      const auto begin = by_named.size();
      for (int c = first_contact_[t]; c < first_contact_[t + 1]; ++c) {
        const Contact& l = contacts_[c];
        if (checked_team(l.named_team) && l.named_team != l.team && !copy(c))
          by_named.push_back(static_cast<std::uint64_t>(l.named_team) << 32 | static_cast<std::uint32_t>(c));
      }
      std::sort(by_named.begin() + static_cast<std::ptrdiff_t>(begin), by_named.end());
    }
    seg_start[teams_.size()] = static_cast<int>(by_named.size());
    // First the order of the lines alone, then their copies, fetched ahead: the other team's lines of a
    // run lie anywhere among the contacts.
    std::vector<int> order;
    order.reserve(by_named.size());
    auto append = [&](int from, int to) {
      for (int k = from; k < to; ++k) order.push_back(contact_of(k));
    };
    // Team u's lines naming t are found by a cursor into u's stretch, as the teams t asking come in
    // increasing order; the stretch found is marked taken, so that u does not make a run of it again.
    std::vector<int> cursor(seg_start.begin(), seg_start.end() - 1);
    std::vector<char> taken(by_named.size(), 0);
    for (int t = 0; t < static_cast<int>(teams_.size()); ++t) {
      for (int k = seg_start[t]; k < seg_start[t + 1];) {
        const int u = named_of(k);
        int end = k;
        while (end < seg_start[t + 1] && named_of(end) == u) ++end;
        if (u < t && taken[k]) {
          k = end;
          continue;
        }
        Run run;
        run.begin = static_cast<int>(order.size());
        append(k, end);
        run.split = static_cast<int>(order.size());
        if (u > t) {
          int from = cursor[u];
          while (from < seg_start[u + 1] && named_of(from) < t) ++from;
          int to = from;
          while (to < seg_start[u + 1] && named_of(to) == t) taken[to++] = 1;
          cursor[u] = to;
          append(from, to);
        }
        run.end = static_cast<int>(order.size());
        runs_.push_back(run);
        k = end;
      }
    }
    std::vector<std::uint64_t>().swap(by_named);
    std::vector<char>().swap(taken);
    pairs_.resize(order.size());
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (i + kAhead < order.size()) __builtin_prefetch(&contacts_[order[i + kAhead]]);
      const Contact& l = contacts_[order[i]];
      pairs_[i] = {l.received, l.sent, l.implied, l.minute, l.minute, l.team, l.line, order[i]};
    }
    std::vector<int>().swap(order);
    runs_end_ = static_cast<int>(pairs_.size());
    for (std::size_t c = 0; c < contacts_.size(); ++c) {
      const Contact& l = contacts_[c];
      if (l.bad_call)
        pairs_.push_back(
            {l.received, l.sent, l.implied, l.minute, l.minute, l.team, l.line, static_cast<int>(c)});
    }
    pair_partner_.assign(pairs_.size(), kFree);
    pair_link_.assign(pairs_.size(), Link::none);
  }

  // True when a line at minute b lies nearer in time to minute a than one at minute best (or is as near and
  // earlier). A minute that is no time lies farthest.
  static bool nearer(int a, int b, int best) {
    auto gap = [a](int m) {
      return a == kNoTime || m == kNoTime ? std::numeric_limits<int>::max() : apart(a, m);
    };
    int db = gap(b), dbest = gap(best);
    return db != dbest ? db < dbest : b < best;
  }

  static bool within(int m1, int m2, int window) {
    return m1 != kNoTime && m2 != kNoTime && apart(m1, m2) <= window;
  }

  // Whether two lines lie within the window on the times as logged or on the corrected times: a
  // correction never takes a pair apart.
  static bool within_either(const PairLine& a, const PairLine& b, int window) {
    return within(a.minute, b.minute, window) || within(a.at, b.at, window);
  }
  bool within_either(int a, int b, int window) const {
    return within(contacts_[a].minute, contacts_[b].minute, window) || within(at_[a], at_[b], window);
  }

  // Whether the run's first team leads: the team with the smaller call sign takes its lines in log order.
  bool first_leads(const Run& run) const {
    return run.split == run.end || team_keys_[pairs_[run.begin].team] < team_keys_[pairs_[run.split].team];
  }

  void link_pair(int i, int j, Link how) {
    pair_partner_[i] = j;
    pair_partner_[j] = i;
    pair_link_[i] = pair_link_[j] = how;
  }

  // Whether line b may pair with line a: by the exchange, when the exchanges agree both ways (within the
  // exchange window where that is less than half a day and both times are valid); by time, within the
  // time window.
  bool may_pair(const PairLine& a, const PairLine& b, Link how) const {
    if (how == Link::exchange)
      return exchanges_agree(a, b) && (options_.exchange_window >= kDay / 2 || a.minute == kNoTime ||
                                       b.minute == kNoTime || within_either(a, b, options_.exchange_window));
    return within_either(a, b, options_.time_window);
  }

  // Line i, when still unpaired, takes the nearest unpaired line of pairs_[begin, end) that may pair
  // with it (ties to the earlier), on the field's clock.
  void pair_nearest(int i, int begin, int end, Link how) {
    if (pair_partner_[i] != kFree || (how == Link::time && partner_[pairs_[i].contact] >= 0)) return;
    const int ma = corrected(pairs_[i]);
    int best = -1, best_minute = kNoTime;
    for (int j = begin; j < end; ++j) {
      if (pair_partner_[j] != kFree || !may_pair(pairs_[i], pairs_[j], how) ||
          (how == Link::time && partner_[pairs_[j].contact] >= 0))
        continue;
      const int mb = corrected(pairs_[j]);
      if (best < 0 || nearer(ma, mb, best_minute)) {
        best = j;
        best_minute = mb;
      }
    }
    if (best >= 0) link_pair(i, best, how);
  }

  // Every run, the team with the smaller call sign taking its lines in log order.
  void pair_runs(Link how) {
    for (const Run& run : runs_) {
      if (first_leads(run)) {
        for (int i = run.begin; i < run.split; ++i) pair_nearest(i, run.split, run.end, how);
      } else {
        for (int i = run.split; i < run.end; ++i) pair_nearest(i, run.begin, run.split, how);
      }
    }
  }

  void pair_by_exchange() {
    pair_runs(Link::exchange);
    // A line naming a team pairs with a line of that team whose Call is invalid when the exchanges agree
    // both ways, within the time window where both times are valid.
    if (runs_end_ == static_cast<int>(pairs_.size())) return;
    std::unordered_map<int, std::vector<int>> of_team;  // per team, its lines whose Call is invalid
    for (int j = runs_end_; j < static_cast<int>(pairs_.size()); ++j) of_team[pairs_[j].team].push_back(j);
    for (int i = 0; i < runs_end_; ++i) {
      if (pair_partner_[i] != kFree) continue;
      auto it = of_team.find(contacts_[pairs_[i].contact].named_team);
      if (it == of_team.end()) continue;
      for (int j : it->second) {
        const PairLine &a = pairs_[i], &b = pairs_[j];
        if (pair_partner_[j] != kFree || !exchanges_agree(a, b) ||
            (a.minute != kNoTime && b.minute != kNoTime && !within_either(a, b, options_.time_window)))
          continue;
        link_pair(i, j, Link::exchange);
        break;
      }
    }
  }

  void pair_by_time() { pair_runs(Link::time); }

  // Each team's clock against the field, from its exchange-matched pairs with valid times: a pair of lines
  // at minutes ta and tb says that offset(a) - offset(b) = tb - ta (the shorter way round the clock).
  // Solved for all teams together by rounds of medians (each team's offset the median over its pairs of
  // the partner's offset plus the difference), then centred on the field (the median of the offsets found
  // is 0). Then each team's clock is followed over the contest (follow_clock).
  void estimate_clocks() {
    auto clock_pair = [&](int i) {
      int j = pair_partner_[i];
      return j >= 0 && pair_link_[i] == Link::exchange && pairs_[i].minute != kNoTime &&
             pairs_[j].minute != kNoTime;
    };
    // Per team, its pairs, in the order of the runs.
    std::vector<int> start(teams_.size() + 1, 0);
    for (int i = 0; i < static_cast<int>(pairs_.size()); ++i)
      if (clock_pair(i)) ++start[pairs_[i].team + 1];
    for (std::size_t t = 0; t < teams_.size(); ++t) out_[t].clock_pairs = start[t + 1];
    for (std::size_t t = 1; t < start.size(); ++t) start[t] += start[t - 1];
    std::vector<Side> sides(static_cast<std::size_t>(start.back()));
    {
      std::vector<int> fill(start.begin(), start.end() - 1);
      for (int i = 0; i < static_cast<int>(pairs_.size()); ++i) {
        if (!clock_pair(i)) continue;
        const PairLine& other = pairs_[pair_partner_[i]];
        sides[fill[pairs_[i].team]++] = {other.team, clock_gap(pairs_[i].minute, other.minute),
                                         pairs_[i].contact, other.contact};
      }
    }
    std::vector<char> estimated(teams_.size(), 0);
    bool any = false;
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      estimated[t] = start[t + 1] - start[t] >= std::max(1, options_.clock_min_pairs);
      any |= estimated[t] != 0;
    }
    if (!any) return;
    // In minutes; floats, as there is one value a pair and half a minute is all the precision needed.
    std::vector<float> offset(teams_.size(), 0.0f), next(teams_.size(), 0.0f), values(sides.size()), found;
    for (int round = 0; round < 8; ++round) {
      found.clear();
      for (std::size_t t = 0; t < teams_.size(); ++t) {
        if (!estimated[t]) continue;
        for (int k = start[t]; k < start[t + 1]; ++k)
          values[k] = offset[sides[k].partner_team] + static_cast<float>(sides[k].difference);
        next[t] = median_of(values.begin() + start[t], values.begin() + start[t + 1]);
        found.push_back(next[t]);
      }
      const float centre = median_of(found.begin(), found.end());
      bool moved = false;
      for (std::size_t t = 0; t < teams_.size(); ++t) {
        if (!estimated[t]) continue;
        float v = next[t] - centre;
        moved |= std::lround(v) != std::lround(offset[t]);
        offset[t] = v;
      }
      if (!moved && round > 0) break;
    }
    // Each clock followed over the contest, on the partners' offsets; then once more, for a clock that
    // drifts and its partners, on the partners' offsets at the lines paired.
    team_offset_.assign(teams_.size(), 0);
    drifting_.assign(teams_.size(), 0);
    bool any_drift = false;
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      if (!estimated[t]) continue;
      out_[t].clock_offset = static_cast<int>(std::lround(offset[t]));
      team_offset_[t] = *out_[t].clock_offset;
      drifting_[t] = follow_clock(static_cast<int>(t), sides.begin() + start[t], sides.begin() + start[t + 1],
                                  [&](const Side& s) { return offset[s.partner_team]; });
      any_drift |= drifting_[t] != 0;
    }
    if (any_drift) {
      std::vector<char> again(teams_.size(), 0);
      for (std::size_t t = 0; t < teams_.size(); ++t) {
        if (!drifting_[t]) continue;
        again[t] = 1;
        for (int k = start[t]; k < start[t + 1]; ++k) again[sides[k].partner_team] = 1;
      }
      const std::vector<int> before = line_offset_;
      const std::vector<char> drifted = drifting_;
      auto at_line = [&](const Side& s) {
        return static_cast<float>(drifted[s.partner_team] ? before[s.partner_contact]
                                                          : team_offset_[s.partner_team]);
      };
      for (std::size_t t = 0; t < teams_.size(); ++t)
        if (again[t] && estimated[t])
          drifting_[t] = follow_clock(static_cast<int>(t), sides.begin() + start[t],
                                      sides.begin() + start[t + 1], at_line);
    }
    if (!options_.clock_correction) return;
    auto shift = [&](int team, int c) { return drifting_[team] ? line_offset_[c] : team_offset_[team]; };
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      if (!estimated[t]) continue;
      for (int c = first_contact_[t]; c < first_contact_[t + 1]; ++c) {
        const int by = shift(static_cast<int>(t), c);
        if (by == 0 || contacts_[c].minute == kNoTime) continue;
        at_[c] = contacts_[c].minute + by;
        corrected_any_ = true;
      }
    }
    for (PairLine& l : pairs_)
      if (l.minute != kNoTime) l.at = l.minute + shift(l.team, l.contact);
  }

  struct Side {
    int partner_team;
    int difference;       // the partner's minute less this team's, the shorter way round the clock
    int contact;          // this team's line
    int partner_contact;  // the partner's
  };

  // The median of the values of sides [lo, hi) of one team's, in `scratch`.
  static float window_median(const std::vector<float>& values, int lo, int hi, std::vector<float>& scratch) {
    scratch.assign(values.begin() + lo, values.begin() + hi);
    return median_of(scratch.begin(), scratch.end());
  }

  // A team's clock over the contest: the offset its pairs give in log order, each the partner's offset
  // (partner_offset) plus the difference, as a running median of kFollow pairs either side (at least kEnd
  // either side at the ends, fewer where the log has fewer). A clock whose offset at the first pair and at
  // the last differ by 2 minutes or more, and not by whole hours, drifts: its lines take the running median
  // of the pair nearest in the log (line_offset_); any other clock's lines its one offset. Returns whether
  // the clock drifts.
  template <typename PartnerOffset>
  bool follow_clock(int t, std::vector<Side>::iterator begin, std::vector<Side>::iterator end,
                    const PartnerOffset& partner_offset) {
    constexpr int kFollow = 7, kEnd = 4;
    const int n = static_cast<int>(end - begin);
    std::vector<float>& values = follow_values_;
    auto window = [&](int k) {
      const int h = std::min(kFollow, std::max(kEnd, std::min(k, n - 1 - k)));
      return window_median(values, std::max(0, k - h), std::min(n, k + h + 1), follow_scratch_);
    };
    TeamResult& r = out_[t];
    r.clock_drift.reset();
    const int first = first_contact_[t], last = first_contact_[t + 1];
    std::vector<int>& running = follow_running_;  // per side, the rounded running median
    running.clear();
    if (n >= 3 * kEnd) {
      // First only the pairs at the two ends of the log, picked out as the sides come: all of them are
      // put in log order only for a clock that drifts.
      constexpr int kPick = kEnd + 1;
      Side head[kPick], tail[kPick];  // the first pairs in log order; the last, in reverse log order
      int picked = 0;
      auto place = [&](Side* a, const Side& x, auto before) {
        int k = std::min(picked, kPick - 1);
        if (picked >= kPick && !before(x, a[k])) return;
        while (k > 0 && before(x, a[k - 1])) {
          a[k] = a[k - 1];
          --k;
        }
        a[k] = x;
      };
      for (auto it = begin; it != end; ++it, ++picked) {
        place(head, *it, [](const Side& x, const Side& y) { return x.contact < y.contact; });
        place(tail, *it, [](const Side& x, const Side& y) { return x.contact > y.contact; });
      }
      auto end_median = [&](const Side* a) {
        values.resize(kPick);
        for (int k = 0; k < kPick; ++k)
          values[k] = partner_offset(a[k]) + static_cast<float>(a[k].difference);
        return static_cast<int>(std::lround(median_of(values.begin(), values.end())));
      };
      const int at_start = end_median(head), at_end = end_median(tail);
      // Ends a whole number of hours apart are lines keyed with the hour not advanced (or advanced twice)
      // at one end, not a clock that drifted: they are credited with the time noted, as such lines amid the
      // log are, and the clock keeps its one offset.
      if (std::abs(at_start - at_end) >= 2 && !whole_hours(at_start - at_end)) {
        std::sort(begin, end, [](const Side& a, const Side& b) { return a.contact < b.contact; });
        values.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
          values[k] = partner_offset(begin[k]) + static_cast<float>(begin[k].difference);
        // Named at the middle pair of each end's window, where the median stands on a steady drift.
        r.clock_drift = ClockDrift{at_start, at_end, contacts_[begin[kEnd / 2].contact].minute,
                                   contacts_[begin[n - 1 - kEnd / 2].contact].minute};
        running.resize(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) running[k] = static_cast<int>(std::lround(window(k)));
      }
    }
    if (running.empty()) return false;
    if (line_offset_.empty()) line_offset_.assign(contacts_.size(), 0);
    int k = 0;
    for (int c = first; c < last; ++c) {
      while (k + 1 < n && begin[k + 1].contact <= c) ++k;
      // The nearer in the log of the pair at or before the line and the one after it.
      int use = k;
      if (begin[k].contact < c && k + 1 < n && begin[k + 1].contact - c < c - begin[k].contact) use = k + 1;
      line_offset_[c] = running[use];
    }
    return true;
  }

  // The pairs found, onto the contact lines: each line's partner, and the class and the partner's line in
  // its verdict, while both lines are at hand. A pair farther apart than the time window, on the times as
  // logged and on the corrected ones, keeps how far in its verdict.
  void take_pairs() {
    for (int i = 0; i < static_cast<int>(pairs_.size()); ++i) {
      const int j = pair_partner_[i];
      if (j < 0) continue;
      const PairLine& own = pairs_[i];
      const PairLine& other = pairs_[j];
      partner_[own.contact] = other.contact;
      link_[own.contact] = pair_link_[i];
      LineVerdict& v = out_[own.team].lines[own.contact - first_contact_[own.team]];
      v.verdict = received_from(own.received, other) ? Verdict::confirmed : Verdict::wrong_exchange;
      v.other = {other.team, other.line};
      // This line's written Sent is not what the partner received, but the Sent its chain implies is.
      v.sent_implied =
          own.implied != kNoExchange && other.received == own.implied && other.received != own.sent;
      if (own.minute != kNoTime && other.minute != kNoTime &&
          !within_either(own, other, options_.time_window))
        v.minutes_off = static_cast<std::int16_t>(apart(own.at, other.at));
    }
  }

  void link(int a, int b, Link how) {
    partner_[a] = b;
    partner_[b] = a;
    link_[a] = link_[b] = how;
  }

  // Line a busted the call of the team of line b, which named a's team and is confirmed by it.
  void set_busted(int a, int b) {
    link(a, b, Link::busted_partner);
    link_[a] = Link::busted;
    const Contact& line = contacts_[a];
    LineVerdict& v = verdict_of(a);
    v.verdict = Verdict::busted;
    v.other = {contacts_[b].team, contacts_[b].line};
    LineVerdict& w = verdict_of(b);
    w.verdict = Verdict::confirmed;
    w.other = {line.team, line.line};
    w.sent_implied = contacts_[b].implied != kNoExchange && line.received == contacts_[b].implied &&
                     line.received != contacts_[b].sent;
  }

  struct ExchangeKey {
    CallKey named;
    std::uint32_t sent;
    std::uint32_t received;
    bool operator==(const ExchangeKey&) const = default;
  };
  struct ExchangeKeyHash {
    std::size_t operator()(const ExchangeKey& k) const {
      return std::hash<std::uint64_t>()(((static_cast<std::uint64_t>(k.sent) << 32 | k.received) ^
                                         (static_cast<std::uint64_t>(k.named) << 13)) *
                                        0x9E3779B97F4A7C15ULL);
    }
  };

  // Busted calls found by the exchange, before the pairing by time: a line of A left unpaired whose
  // exchanges agree both ways with an unpaired line of B naming A is A's busted call for B, whatever A's
  // Call holds (another team, no team, A's own call). The lines of A in the order of the reports given,
  // each taking the nearest such line on the field's clock: nothing here hangs on how the call signs sort.
  // Two exchanges both 000001 are those of any two first lines and prove nothing across call signs:
  // they take no part here.
  void pair_busted_by_exchange() {
    constexpr auto kFirst = static_cast<std::uint32_t>(logfile::kFirstLineSent);
    // The lines left unpaired, in log order: those of the runs the pairing left, read in order, and the
    // others (no copy, no invalid line).
    std::vector<int> left;
    for (int i = 0; i < runs_end_; ++i)
      if (pair_partner_[i] == kFree && !contacts_[pairs_[i].contact].invalid)
        left.push_back(pairs_[i].contact);
    for (int c = 0; c < static_cast<int>(contacts_.size()); ++c) {
      const Contact& l = contacts_[c];
      if (!l.invalid && !in_runs(c) && !copy(c)) left.push_back(c);
    }
    if (left.empty()) return;
    std::sort(left.begin(), left.end());
    auto open = [&](int c) { return partner_[c] < 0; };
    std::unordered_map<ExchangeKey, int, ExchangeKeyHash> heads;
    std::unordered_map<int, int> next;  // entry (2 * line + whether by the implied Sent): the next one
    auto add = [&](int c, std::uint32_t sent, int entry) {
      if (sent == kNoExchange) return;
      auto [it, fresh] =
          heads.try_emplace(ExchangeKey{contacts_[c].named, sent, contacts_[c].received}, entry);
      if (!fresh) {
        next[entry] = it->second;
        it->second = entry;
      }
    };
    for (auto it = left.rbegin(); it != left.rend(); ++it) {
      const int c = *it;
      const Contact& l = contacts_[c];
      if (!checked_team(l.named_team) || l.named_team == l.team || l.received == kNoExchange) continue;
      if (l.sent != kFirst || l.received != kFirst) add(c, l.sent, 2 * c);
      if (l.implied != kFirst || l.received != kFirst) add(c, l.implied, 2 * c + 1);
    }
    if (heads.empty()) return;
    for (int a : left) {
      const Contact& line = contacts_[a];
      if (line.received == kNoExchange || line.sent == kNoExchange || !open(a)) continue;
      int best = -1, best_minute = kNoTime;
      for (std::uint32_t sent : {line.sent, line.implied}) {
        if (sent == kNoExchange || (sent == kFirst && line.received == kFirst)) continue;
        auto it = heads.find(ExchangeKey{team_keys_[line.team], line.received, sent});
        if (it == heads.end()) continue;
        for (int e = it->second; e >= 0;) {
          const int c = e / 2;
          auto n = next.find(e);
          e = n == next.end() ? -1 : n->second;
          const Contact& cand = contacts_[c];
          if (cand.team == line.team || line.named == team_keys_[cand.team] || !open(c)) continue;
          if (best < 0 || nearer(at_[a], at_[c], best_minute)) {
            best = c;
            best_minute = at_[c];
          }
        }
      }
      if (best >= 0) set_busted(a, best);
    }
  }

  // Busted calls by the spelling: a line left unpaired takes an unpaired line naming its team from a team
  // whose call sign is one character off the Call (or two neighbours swapped), within the time window, with
  // both exchanges agreeing.
  void pair_busted_calls() {
    // Lines still unpaired that name a checked team, by (the team they name, the exchange they sent).
    std::unordered_map<BustedKey, int, BustedKeyHash> heads;
    std::unordered_map<int, int> next;  // entry (2 * line + whether by the implied Sent): the next one
    auto add = [&](int c, std::uint32_t sent, int entry) {
      if (sent == kNoExchange) return;
      auto [it, fresh] = heads.try_emplace(BustedKey{contacts_[c].named, sent}, entry);
      if (!fresh) {
        next[entry] = it->second;
        it->second = entry;
      }
    };
    for (int c = static_cast<int>(contacts_.size()) - 1; c >= 0; --c) {
      if (partner_[c] >= 0 || copy(c) || !checked_team(contacts_[c].named_team)) continue;
      add(c, contacts_[c].sent, 2 * c);
      add(c, contacts_[c].implied, 2 * c + 1);
    }
    if (heads.empty()) return;
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
      const int a = static_cast<int>(i);
      const Contact& line = contacts_[a];
      if (partner_[a] >= 0 || copy(a) || line.bad_call || line.received == kNoExchange) continue;
      auto it = heads.find(BustedKey{team_keys_[line.team], line.received});
      if (it == heads.end()) continue;
      const int ma = corrected(a);
      int best = -1, best_minute = kNoTime;
      for (int e = it->second; e >= 0;) {
        const int c = e / 2;
        auto n = next.find(e);
        e = n == next.end() ? -1 : n->second;
        const Contact& cand = contacts_[c];
        CallKey worked = team_keys_[cand.team];
        const int mc = corrected(c);
        if (cand.team == line.team || partner_[c] >= 0 || !received_from(cand.received, line) ||
            worked == line.named || !one_key_off(worked, line.named) ||
            !within_either(a, c, options_.time_window))
          continue;
        if (best < 0 || nearer(ma, mc, best_minute)) {
          best = c;
          best_minute = mc;
        }
      }
      if (best >= 0) set_busted(a, best);
    }
  }

  // For each line left unpaired that names a checked team B, the line of B it is plausibly the same
  // contact as, for the reason of its not-in-log: the nearest unpaired line of B naming its team whose
  // exchange agrees one way; else a line of B within the time window, under another call, that received
  // what this line sent (B's busted call); else the nearest unpaired line of B naming its team within the
  // time window. None of these: the reason says that no line of B names the team within the time window.
  void explain_unpaired() {
    auto unpaired = [&](int c) { return partner_[c] < 0 && !copy(c) && !contacts_[c].invalid; };
    auto set = [&](int c, int other, NilHint hint) {
      LineVerdict& v = verdict_of(c);
      v.other = {contacts_[other].team, contacts_[other].line};
      v.hint = hint;
      const bool timed = at_[c] != kNoTime && at_[other] != kNoTime;
      v.minutes_off = static_cast<std::int16_t>(timed ? apart(at_[c], at_[other]) : 0);
      v.own_shift = static_cast<std::int16_t>(timed ? at_[c] - contacts_[c].minute : 0);
      v.other_shift = static_cast<std::int16_t>(timed ? at_[other] - contacts_[other].minute : 0);
    };
    auto nearest = [&](int i, int begin, int end) {
      const PairLine& a = pairs_[i];
      int one_way = -1, near = -1;
      for (int j = begin; j < end; ++j) {
        const PairLine& b = pairs_[j];
        if (pair_partner_[j] >= 0 || !unpaired(b.contact)) continue;
        if (received_from(a.received, b) || received_from(b.received, a)) {
          if (one_way < 0 || nearer(a.at, b.at, pairs_[one_way].at)) one_way = j;
        } else if (within_either(a, b, options_.time_window)) {
          if (near < 0 || nearer(a.at, b.at, pairs_[near].at)) near = j;
        }
      }
      if (one_way >= 0) return std::pair{one_way, NilHint::exchange};
      return std::pair{near, NilHint::near};
    };
    std::vector<int> left;  // unpaired lines naming a checked team without a line of it found
    for (const Run& run : runs_) {
      for (int side = 0; side < 2; ++side) {
        const int from = side ? run.split : run.begin, to = side ? run.end : run.split;
        for (int i = from; i < to; ++i) {
          if (pair_partner_[i] >= 0 || !unpaired(pairs_[i].contact)) continue;
          auto [j, hint] = side ? nearest(i, run.begin, run.split) : nearest(i, run.split, run.end);
          if (j >= 0 && hint == NilHint::exchange)
            set(pairs_[i].contact, pairs_[j].contact, hint);
          else
            left.push_back(pairs_[i].contact);
          if (j >= 0 && hint == NilHint::near) near_of_[pairs_[i].contact] = pairs_[j].contact;
        }
      }
    }
    if (left.empty()) return;
    // Per team, its unpaired lines by the Received they hold.
    std::unordered_map<std::uint64_t, int> received_by;  // (team, received): the first such line
    for (int c = 0; c < static_cast<int>(contacts_.size()); ++c) {
      const Contact& l = contacts_[c];
      if (unpaired(c) && l.received != kNoExchange)
        received_by.try_emplace(static_cast<std::uint64_t>(l.team) << 32 | l.received, c);
    }
    for (int c : left) {
      const Contact& l = contacts_[c];
      int found = -1;
      for (std::uint32_t sent : {l.sent, l.implied}) {
        if (sent == kNoExchange || found >= 0) continue;
        auto it = received_by.find(static_cast<std::uint64_t>(l.named_team) << 32 | sent);
        if (it != received_by.end() && contacts_[it->second].named != team_keys_[l.team] &&
            within_either(c, it->second, options_.time_window))
          found = it->second;
      }
      auto near = near_of_.find(c);
      if (found >= 0) {
        set(c, found, NilHint::numbers);
        busted_for_.try_emplace(found, c);
      } else if (near != near_of_.end()) {
        set(c, near->second, NilHint::near);
      } else {
        LineVerdict& v = verdict_of(c);
        v.hint = NilHint::none;
        v.minutes_off = static_cast<std::int16_t>(std::min(options_.time_window, 32767));
      }
    }
  }

  // What pairing alone makes of a line left unpaired, before dupes are looked at.
  void judge_unpaired(int c, LineVerdict& v) const {
    const Contact& line = contacts_[c];
    if (checked_team(line.named_team)) {
      v.verdict = Verdict::nil;
      if (!v.other.valid()) v.other = {line.named_team, -1};  // no line of the partner's named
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
    AnchorTable anchors(longest_);  // per call sign, the latest credited line with it
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      anchors.next_team();
      LineVerdict* verdicts = out_[t].lines.data();
      for (int c = first_contact_[t]; c < first_contact_[t + 1]; ++c) {
        const Contact& line = contacts_[c];
        LineVerdict& v = verdicts[c - first_contact_[t]];
        v.line = line.line;
        if (line.invalid) {
          v = LineVerdict{};
          v.line = line.line;
          v.verdict = Verdict::invalid;
          continue;
        }
        if (copy(c)) {
          v = LineVerdict{};
          v.line = line.line;
          v.verdict = Verdict::dupe;
          v.other = {line.team, contacts_[copy_of_[c]].line};
          continue;
        }
        if (partner_[c] < 0) judge_unpaired(c, v);
        if (auto b = busted_for_.find(c); b != busted_for_.end()) {
          // It received, within the time window, exactly what a line naming this team sent: this line's
          // Call is its busted call for that team, which the other line's reason names.
          v = LineVerdict{};
          v.line = line.line;
          v.verdict = Verdict::busted;
          v.other = {contacts_[b->second].team, contacts_[b->second].line};
        }
        const int* anchor = anchors.find(line.named);
        if (anchor != nullptr && line.minute != kNoTime && contacts_[*anchor].minute != kNoTime &&
            logfile::in_dupe_window(apart(contacts_[*anchor].minute, line.minute), options_.dupe_window)) {
          v = LineVerdict{};
          v.line = line.line;
          v.verdict = Verdict::dupe;
          v.other = {line.team, contacts_[*anchor].line};
          continue;
        }
        if (v.verdict == Verdict::not_submitted) v.unique = naming.at(line.named).second == 1;
        if (credited(v, options_)) anchors.set(line.named, c);
      }
    }
    return std::move(out_);
  }

  const std::vector<Team>& teams_;
  const Options& options_;
  std::vector<CallKey> team_keys_;
  std::vector<char> checked_;  // per team, whether its report was checked
  TeamTable team_of_;
  bool corrected_any_ = false;
  std::size_t longest_ = 0;  // the most lines of one report
  std::vector<Contact> contacts_;
  std::vector<int> at_;             // per contact, its minute on the field's clock (kNoTime: no valid time)
  std::vector<int> copy_of_;        // per contact, the earlier line it copies, or -1
  std::vector<int> first_contact_;  // per team, its first contact's index; one more entry for the end
  std::vector<int> partner_;        // the line paired with: the partner's, or the busting or busted one
  std::vector<Link> link_;
  std::vector<PairLine> pairs_;  // the runs, then the lines whose Call is invalid
  int runs_end_ = 0;
  std::vector<int> pair_partner_;  // parallel to pairs_: the index in pairs_ of the line paired with
  std::vector<Link> pair_link_;
  std::vector<Run> runs_;
  std::vector<int> team_offset_;  // per team, its clock offset (0 when not estimated)
  std::vector<char> drifting_;    // per team, whether its clock drifts
  std::vector<int> line_offset_;  // per contact of a team whose clock drifts, the offset at it
  std::vector<float> follow_values_, follow_scratch_;  // follow_clock's, kept for the next team
  std::vector<int> follow_running_;
  std::unordered_map<int, int> near_of_;  // unpaired lines: the partner's unpaired line within the window
  // Unpaired lines under another call that received what a line naming their team sent, in the time
  // window: that line, whose not-in-log names this one as the team's busted call.
  std::unordered_map<int, int> busted_for_;
  Matching out_;
};
}  // namespace

int minutes_apart(int a, int b) {
  return apart(a, b);
}

bool whole_hours(int minutes) {
  const int a = minutes < 0 ? -minutes : minutes;
  const int hours = (a + 30) / 60;
  return hours > 0 && std::abs(a - 60 * hours) <= 5;
}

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
