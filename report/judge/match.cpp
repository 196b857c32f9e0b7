#include "report/judge/match.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "base/ascii.h"
#include "logfile/line_fields.h"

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

// An exchange column's six characters as one number.
std::uint64_t exchange_key(std::string_view six) {
  std::uint64_t k = 0;
  for (char c : six) k = (k << 8) | static_cast<unsigned char>(c);
  return k;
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

struct Contact {
  int team;
  int line;
  int index;  // position among the team's contact lines
  int minute;
  CallKey named;
  int named_team;  // the team the Call names, -1 when none
  std::uint64_t received;
  std::uint64_t sent;
};

struct BustedKey {
  CallKey named;
  std::uint64_t sent;
  bool operator==(const BustedKey&) const = default;
};
struct BustedKeyHash {
  std::size_t operator()(const BustedKey& k) const {
    return std::hash<std::uint64_t>()(k.sent * 0x9E3779B97F4A7C15ULL ^ k.named);
  }
};

bool within(int m1, int m2, int window) {
  return m1 >= 0 && m2 >= 0 && std::abs(m1 - m2) <= window;
}

class Matcher {
 public:
  Matcher(const std::vector<Team>& teams, const Options& options) : teams_(teams), options_(options) {}

  std::vector<std::vector<LineVerdict>> run() {
    index_teams();
    collect_contacts();
    mark_dupes();
    sort_by_pair();
    pair_lines();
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
      int index = 0;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const logfile::Line& line = lines[i];
        if (!logfile::is_contact(line)) continue;
        CallKey named = call_key(logfile::trim_right(logfile::field_text(line, 2)));
        auto found = team_of_.find(named);
        contacts_.push_back({static_cast<int>(t), static_cast<int>(i), index++, line_minute(line), named,
                             found == team_of_.end() ? -1 : found->second,
                             exchange_key(logfile::field_text(line, 3)),
                             exchange_key(logfile::field_text(line, 4))});
      }
    }
    first_contact_[teams_.size()] = static_cast<int>(contacts_.size());
    partner_.assign(contacts_.size(), -1);
    dupe_of_.assign(contacts_.size(), -1);
    busted_with_.assign(contacts_.size(), -1);
    other_.assign(contacts_.size(), LineRef{});
    agrees_.assign(contacts_.size(), 0);
    minutes_off_.assign(contacts_.size(), 0);
  }

  void mark_dupes() {
    std::unordered_map<CallKey, int> latest;  // per call sign, the latest line with it that is no dupe
    for (std::size_t t = 0; t < teams_.size(); ++t) {
      latest.clear();
      for (int c = first_contact_[t]; c < first_contact_[t + 1]; ++c) {
        auto [it, fresh] = latest.try_emplace(contacts_[c].named, c);
        if (fresh) continue;
        if (within(contacts_[c].minute, contacts_[it->second].minute, options_.dupe_window))
          dupe_of_[c] = it->second;
        else
          it->second = c;
      }
    }
  }

  bool checked_team(int t) const { return t >= 0 && teams_[t].checked(); }

  // What pairing reads of a line, carried through the sort so that the pairs are read in order.
  struct PairLine {
    std::uint64_t received, sent;
    int contact, team, other, line, minute;
  };

  // The lines that can pair (no dupe, naming another checked team), sorted by the two teams they join: two
  // passes of a counting sort, stable, so that each run holds the first team's lines and then the other's,
  // each side in log order.
  void sort_by_pair() {
    std::vector<PairLine> lines;
    for (std::size_t c = 0; c < contacts_.size(); ++c) {
      const Contact& l = contacts_[c];
      if (dupe_of_[c] < 0 && checked_team(l.named_team) && l.named_team != l.team)
        lines.push_back({l.received, l.sent, static_cast<int>(c), l.team, l.named_team, l.line, l.minute});
    }
    auto low = [](const PairLine& l) { return std::min(l.team, l.other); };
    auto high = [](const PairLine& l) { return std::max(l.team, l.other); };
    std::vector<PairLine> sorted(lines.size());
    std::vector<int> start(teams_.size() + 1);
    auto counting_sort = [&](const std::vector<PairLine>& in, std::vector<PairLine>& out, auto key) {
      std::fill(start.begin(), start.end(), 0);
      for (const PairLine& l : in) ++start[key(l) + 1];
      for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
      for (const PairLine& l : in) out[start[key(l)]++] = l;
    };
    counting_sort(lines, sorted, high);
    counting_sort(sorted, lines, low);
    pairs_ = std::move(lines);
    for (std::size_t i = 0; i < pairs_.size();) {
      std::size_t j = i, split = i;
      while (j < pairs_.size() && low(pairs_[j]) == low(pairs_[i]) && high(pairs_[j]) == high(pairs_[i])) {
        if (pairs_[j].team == pairs_[i].team) split = j + 1;
        ++j;
      }
      runs_.push_back({static_cast<int>(i), static_cast<int>(split), static_cast<int>(j), false});
      i = j;
    }
    paired_.assign(pairs_.size(), 0);
  }

  // True when a line at minute b lies nearer in time to minute a than one at minute best (or is as near and
  // earlier).
  static bool nearer(int a, int b, int best) {
    int db = std::abs(a - b), dbest = std::abs(a - best);
    return db != dbest ? db < dbest : b < best;
  }

  void pair_lines() {
    for (Run& run : runs_) {
      // The team with the smaller call sign takes its lines in log order.
      bool first_leads =
          run.split == run.end || team_keys_[pairs_[run.begin].team] < team_keys_[pairs_[run.split].team];
      if (first_leads) {
        for (int i = run.begin; i < run.split; ++i) pair_one(i, run.split, run.end);
      } else {
        for (int i = run.split; i < run.end; ++i) pair_one(i, run.begin, run.split);
      }
      for (int i = run.begin; i < run.end && !run.unpaired; ++i) run.unpaired = !paired_[i];
    }
  }

  void pair_one(int i, int begin, int end) {
    const PairLine& a = pairs_[i];
    int best = -1;
    for (int j = begin; j < end; ++j) {
      if (paired_[j] || !within(a.minute, pairs_[j].minute, options_.time_window)) continue;
      if (best < 0 || nearer(a.minute, pairs_[j].minute, pairs_[best].minute)) best = j;
    }
    if (best < 0) return;
    const PairLine& b = pairs_[best];
    paired_[i] = paired_[best] = 1;
    link(a.contact, b.contact, {b.team, b.line}, a.received == b.sent);
    link(b.contact, a.contact, {a.team, a.line}, b.received == a.sent);
  }

  void link(int c, int partner, LineRef other, bool agrees) {
    partner_[c] = partner;
    other_[c] = other;
    agrees_[c] = agrees;
  }

  bool open(int c) const { return partner_[c] < 0 && busted_with_[c] < 0 && dupe_of_[c] < 0; }

  void pair_busted_calls() {
    // Lines still unpaired that name a checked team, by (the team they name, the exchange they sent).
    std::unordered_map<BustedKey, int, BustedKeyHash> heads;
    std::vector<int> next;
    for (int c = static_cast<int>(contacts_.size()) - 1; c >= 0; --c) {
      if (!open(c) || !checked_team(contacts_[c].named_team)) continue;
      if (next.empty()) next.assign(contacts_.size(), -1);
      auto [it, fresh] = heads.try_emplace(BustedKey{contacts_[c].named, contacts_[c].sent}, c);
      if (!fresh) {
        next[c] = it->second;
        it->second = c;
      }
    }
    if (heads.empty()) return;
    for (std::size_t a = 0; a < contacts_.size(); ++a) {
      if (!open(static_cast<int>(a))) continue;
      const Contact& line = contacts_[a];
      auto it = heads.find(BustedKey{team_keys_[line.team], line.received});
      if (it == heads.end()) continue;
      int best = -1;
      for (int c = it->second; c >= 0; c = next[c]) {
        const Contact& cand = contacts_[c];
        CallKey worked = team_keys_[cand.team];
        if (cand.team == line.team || !open(c) || cand.received != line.sent || worked == line.named ||
            !one_key_off(worked, line.named) || !within(line.minute, cand.minute, options_.time_window))
          continue;
        if (best < 0 || nearer(line.minute, cand.minute, contacts_[best].minute)) best = c;
      }
      if (best < 0) continue;
      busted_with_[a] = best;
      other_[a] = {contacts_[best].team, contacts_[best].line};
      link(best, static_cast<int>(a), {line.team, line.line}, true);
    }
  }

  // For each line left unpaired, the other team's unpaired line naming its team that lies nearest in time.
  void find_nearest_lines() {
    auto unpaired = [&](int j) {
      int c = pairs_[j].contact;
      return partner_[c] < 0 && busted_with_[c] < 0 && pairs_[j].minute >= 0;
    };
    auto nearest = [&](int i, int begin, int end) {
      int best = -1;
      for (int j = begin; j < end; ++j)
        if (unpaired(j) && (best < 0 || nearer(pairs_[i].minute, pairs_[j].minute, pairs_[best].minute)))
          best = j;
      if (best < 0) return;
      int c = pairs_[i].contact;
      other_[c] = {pairs_[best].team, pairs_[best].line};
      minutes_off_[c] = std::abs(pairs_[i].minute - pairs_[best].minute);
    };
    for (const Run& run : runs_) {
      if (!run.unpaired) continue;
      for (int i = run.begin; i < run.split; ++i)
        if (unpaired(i)) nearest(i, run.split, run.end);
      for (int i = run.split; i < run.end; ++i)
        if (unpaired(i)) nearest(i, run.begin, run.split);
    }
  }

  LineRef ref(int c) const { return c < 0 ? LineRef{} : LineRef{contacts_[c].team, contacts_[c].line}; }

  std::vector<std::vector<LineVerdict>> classify() const {
    // Per call sign that names no team, how many teams name it, for the uniques.
    std::unordered_map<CallKey, std::pair<int, int>> naming;  // call: the last team naming it, teams
    for (const Contact& l : contacts_) {
      if (l.named_team >= 0) continue;
      auto [it, fresh] = naming.try_emplace(l.named, l.team, 1);
      if (!fresh && it->second.first != l.team) it->second = {l.team, it->second.second + 1};
    }
    std::vector<std::vector<LineVerdict>> out(teams_.size());
    for (std::size_t t = 0; t < teams_.size(); ++t)
      out[t].resize(static_cast<std::size_t>(first_contact_[t + 1] - first_contact_[t]));
    for (std::size_t c = 0; c < contacts_.size(); ++c) {
      const Contact& line = contacts_[c];
      LineVerdict& v = out[line.team][line.index];
      v.line = line.line;
      if (dupe_of_[c] >= 0) {
        v.verdict = Verdict::dupe;
        v.other = ref(dupe_of_[c]);
      } else if (busted_with_[c] >= 0) {
        v.verdict = Verdict::busted;
        v.other = other_[c];
      } else if (partner_[c] >= 0) {
        v.verdict = agrees_[c] ? Verdict::confirmed : Verdict::wrong_exchange;
        v.other = other_[c];
      } else if (checked_team(line.named_team)) {
        v.verdict = Verdict::nil;
        v.other = other_[c].valid() ? other_[c] : LineRef{line.named_team, -1};
        v.minutes_off = minutes_off_[c];
      } else if (line.named_team >= 0) {
        v.verdict = Verdict::unverified;
        v.other = {line.named_team, -1};
      } else {
        v.verdict = Verdict::not_submitted;
        v.unique = naming.at(line.named).second == 1;
      }
    }
    return out;
  }

  // A run of pairs_: the lines of two teams that name each other, the first team's in [begin, split).
  struct Run {
    int begin, split, end;
    bool unpaired;  // some line of the run is left unpaired
  };

  const std::vector<Team>& teams_;
  const Options& options_;
  std::vector<CallKey> team_keys_;
  std::unordered_map<CallKey, int> team_of_;
  std::vector<Contact> contacts_;
  std::vector<int> first_contact_;  // per team, its first contact's index; one more entry for the end
  std::vector<int> partner_;        // the paired line, or the busting line a busted line was judged against
  std::vector<int> dupe_of_;        // the own earlier line a dupe repeats
  std::vector<int> busted_with_;    // for a busted line: the line of the team really worked
  std::vector<LineRef> other_;    // the line judged against: the partner's, or the nearest one off the window
  std::vector<char> agrees_;      // the received exchange is what the partner's line sent
  std::vector<int> minutes_off_;  // for an unpaired line: how far off the nearest partner's line is
  std::vector<PairLine> pairs_;
  std::vector<char> paired_;  // parallel to pairs_
  std::vector<Run> runs_;
};

}  // namespace

int line_minute(const logfile::Line& line) {
  return logfile::minutes_of_day(logfile::field_text(line, 1)).value_or(-1);
}

bool one_call_off(std::string_view a, std::string_view b) {
  return one_key_off(call_key(a), call_key(b));
}

std::vector<std::vector<LineVerdict>> match_contacts(const std::vector<Team>& teams, const Options& options) {
  return Matcher(teams, options).run();
}

}  // namespace report::judge
