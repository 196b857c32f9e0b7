#include "report/judge_match.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "console/ascii.h"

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

int two_digits(char a, char b) {
  return con::is_digit(a) && con::is_digit(b) ? (a - '0') * 10 + (b - '0') : -1;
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

// The lines of one team that name one call sign (dupes left out), in log order, as a range of `order`.
struct Group {
  int begin = 0;
  int count = 0;
};

std::uint64_t group_key(int team, CallKey named) {
  return (static_cast<std::uint64_t>(team) << 32) | named;
}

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
    group_lines();
    pair_lines();
    pair_busted_calls();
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

  // Counting sort of the lines that are no dupe by (team, Call): each group holds its lines in log order.
  void group_lines() {
    groups_.reserve(contacts_.size());
    std::vector<int> group_of(contacts_.size(), -1);
    std::vector<Group> list;
    for (std::size_t c = 0; c < contacts_.size(); ++c) {
      if (dupe_of_[c] >= 0) continue;
      auto [it, fresh] = groups_.try_emplace(group_key(contacts_[c].team, contacts_[c].named),
                                             static_cast<int>(list.size()));
      if (fresh) {
        list.push_back({});
        ++naming_teams_[contacts_[c].named];
      }
      group_of[c] = it->second;
      ++list[it->second].count;
    }
    int begin = 0;
    for (Group& g : list) {
      g.begin = begin;
      begin += g.count;
      g.count = 0;
    }
    order_.resize(begin);
    for (std::size_t c = 0; c < contacts_.size(); ++c) {
      if (group_of[c] < 0) continue;
      Group& g = list[group_of[c]];
      order_[g.begin + g.count++] = static_cast<int>(c);
    }
    group_list_ = std::move(list);
  }

  const Group* group(int team, CallKey named) const {
    auto it = groups_.find(group_key(team, named));
    return it == groups_.end() ? nullptr : &group_list_[it->second];
  }

  bool checked_team(int t) const { return t >= 0 && teams_[t].checked(); }

  // True when line b lies nearer in time to a than line best (or is as near and earlier).
  bool nearer(int a, int b, int best) const {
    if (best < 0) return true;
    int db = std::abs(contacts_[a].minute - contacts_[b].minute);
    int dbest = std::abs(contacts_[a].minute - contacts_[best].minute);
    if (db != dbest) return db < dbest;
    return contacts_[b].minute < contacts_[best].minute;
  }

  void pair_lines() {
    for (const auto& [key, gi] : groups_) {
      int a_team = static_cast<int>(key >> 32);
      auto named = static_cast<CallKey>(key & 0xFFFFFFFFu);
      auto b_it = team_of_.find(named);
      if (b_it == team_of_.end()) continue;
      int b_team = b_it->second;
      if (b_team == a_team || !checked_team(b_team) || team_keys_[a_team] > team_keys_[b_team]) continue;
      const Group* other = group(b_team, team_keys_[a_team]);
      if (!other) continue;
      const Group& mine = group_list_[gi];
      for (int i = mine.begin; i < mine.begin + mine.count; ++i) {
        int a = order_[i], best = -1;
        for (int j = other->begin; j < other->begin + other->count; ++j) {
          int b = order_[j];
          if (partner_[b] >= 0 || !within(contacts_[a].minute, contacts_[b].minute, options_.time_window))
            continue;
          if (nearer(a, b, best)) best = b;
        }
        if (best >= 0) {
          partner_[a] = best;
          partner_[best] = a;
        }
      }
    }
  }

  bool open(int c) const { return partner_[c] < 0 && busted_with_[c] < 0 && dupe_of_[c] < 0; }

  void pair_busted_calls() {
    // Lines still unpaired that name a checked team, by (the team they name, the exchange they sent).
    std::unordered_map<BustedKey, int, BustedKeyHash> heads;
    std::vector<int> next(contacts_.size(), -1);
    for (int c = static_cast<int>(contacts_.size()) - 1; c >= 0; --c) {
      if (!open(c) || !checked_team(contacts_[c].named_team)) continue;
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
        if (nearer(static_cast<int>(a), c, best)) best = c;
      }
      if (best >= 0) {
        busted_with_[a] = best;
        partner_[best] = static_cast<int>(a);
      }
    }
  }

  // The partner's unpaired line naming this line's team that lies nearest in time, -1 when none.
  int nearest_open_line(int a) const {
    const Contact& line = contacts_[a];
    const Group* other = group(line.named_team, team_keys_[line.team]);
    if (!other || line.minute < 0) return -1;
    int best = -1;
    for (int j = other->begin; j < other->begin + other->count; ++j) {
      int b = order_[j];
      if (partner_[b] < 0 && busted_with_[b] < 0 && contacts_[b].minute >= 0 && nearer(a, b, best)) best = b;
    }
    return best;
  }

  LineRef ref(int c) const { return c < 0 ? LineRef{} : LineRef{contacts_[c].team, contacts_[c].line}; }

  std::vector<std::vector<LineVerdict>> classify() const {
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
        v.other = ref(busted_with_[c]);
      } else if (partner_[c] >= 0) {
        const Contact& p = contacts_[partner_[c]];
        v.verdict = line.received == p.sent ? Verdict::confirmed : Verdict::wrong_exchange;
        v.other = ref(partner_[c]);
      } else if (checked_team(line.named_team)) {
        v.verdict = Verdict::nil;
        int near = nearest_open_line(static_cast<int>(c));
        v.other = {line.named_team, -1};
        if (near >= 0) {
          v.other = ref(near);
          v.minutes_off = std::abs(line.minute - contacts_[near].minute);
        }
      } else if (line.named_team >= 0) {
        v.verdict = Verdict::unverified;
        v.other = {line.named_team, -1};
      } else {
        v.verdict = Verdict::not_submitted;
        auto it = naming_teams_.find(line.named);
        v.unique = it != naming_teams_.end() && it->second == 1;
      }
    }
    return out;
  }

  const std::vector<Team>& teams_;
  const Options& options_;
  std::vector<CallKey> team_keys_;
  std::unordered_map<CallKey, int> team_of_;
  std::vector<Contact> contacts_;
  std::vector<int> first_contact_;  // per team, its first contact's index; one more entry for the end
  std::vector<int> partner_;        // the paired line, or the busting line a busted line was judged against
  std::vector<int> dupe_of_;        // the own earlier line a dupe repeats
  std::vector<int> busted_with_;    // for a busted line: the line of the team really worked
  std::unordered_map<std::uint64_t, int> groups_;
  std::vector<Group> group_list_;
  std::vector<int> order_;
  std::unordered_map<CallKey, int> naming_teams_;  // per Call, how many teams name it
};

}  // namespace

int line_minute(const logfile::Line& line) {
  std::string_view t = logfile::field_text(line, 1);
  int h = two_digits(t[0], t[1]), m = two_digits(t[2], t[3]);
  if (h < 0 || m < 0 || h > 23 || m > 59) return -1;
  return h * 60 + m;
}

bool one_call_off(std::string_view a, std::string_view b) {
  return one_key_off(call_key(a), call_key(b));
}

std::vector<std::vector<LineVerdict>> match_contacts(const std::vector<Team>& teams, const Options& options) {
  return Matcher(teams, options).run();
}

}  // namespace report::judge
