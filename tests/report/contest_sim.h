// A contest simulator for the judge's tests and benchmark: stations work each other over the contest's
// hours and each keeps its true log with the relay exchange as the log editor generates it (Sent: the last
// three digits received on the line before, then the own serial, one more than the serial before; the
// first line sends 000001). Each station's clock may run a minute fast or slow. A pair of stations works
// again only half an hour later, so that the true logs hold no dupe and every contact pairs unambiguously.
// The faults then put into copies of those logs are the ones of paper logs keyed in afterwards.
#pragma once
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "logfile/line_fields.h"
#include "logfile/report.h"
#include "report/judge/types.h"

namespace contest_sim {

struct Setup {
  int stations = 40;
  int lines = 120;  // contacts each station aims at (400 at most)
  int start_minute = 10 * 60;
  int minutes = 6 * 60;
  int ghosts = 0;  // further stations that make a single contact each
  unsigned seed = 1;
};

// One contact as both stations logged it: indexes into the stations and into their true logs.
struct Qso {
  int a, b;
  int line_a, line_b;
};

struct Contest {
  std::vector<std::string> calls;  // four characters each
  std::vector<std::vector<logfile::Line>> logs;
  std::vector<Qso> qsos;
  std::vector<int> clock;  // each station's clock error in minutes
};

// "RA1A", "RA1B", ...: index i as two letters of a prefix, a digit and a letter; 4,160 calls before they
// repeat.
inline std::string call_of(int i) {
  static const char* const kPrefixes[] = {"RA", "RK", "UA", "RW", "RZ", "UB", "RN", "UC",
                                          "RU", "RV", "UD", "RX", "RY", "UE", "RT", "UF"};
  std::string c = kPrefixes[(i / 260) % 16];
  c += static_cast<char>('0' + (i / 26) % 10);
  c += static_cast<char>('A' + i % 26);
  return c;
}

inline std::string three(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%03d", n % 1000);
  return b;
}

// A minute as HHMM, round the clock.
inline std::string hhmm(int minute) {
  minute = ((minute % 1440) + 1440) % 1440;
  char b[16];
  std::snprintf(b, sizeof b, "%02d%02d", minute / 60, minute % 60);
  return b;
}

inline logfile::Line make_line(int nn, int minute, const std::string& call, const std::string& received,
                               const std::string& sent) {
  std::string call4 = (call + "    ").substr(0, 4);
  std::string text = three(nn) + " " + hhmm(minute) + " " + call4 + " " + received + " " + sent;
  logfile::Line l;
  std::copy(text.begin(), text.end(), l.text.begin());
  return l;
}

inline std::string field(const logfile::Line& l, std::size_t i) {
  return std::string(logfile::field_text(l, i));
}

// The Sent column the editor generates for the line after `prev` (the first line of a log sends 000001).
inline std::string next_sent(const std::vector<logfile::Line>& log) {
  if (log.empty()) return "000001";
  const logfile::Line& prev = log.back();
  return field(prev, 3).substr(3) + three(std::stoi(field(prev, 4).substr(3)) + 1);
}

inline Contest simulate(const Setup& s) {
  Contest c;
  const int total = s.stations + s.ghosts;
  for (int i = 0; i < total; ++i) c.calls.push_back(call_of(i));
  c.logs.resize(total);
  std::mt19937 rng(s.seed);
  c.clock.resize(total);
  for (int& k : c.clock) k = static_cast<int>(rng() % 3) - 1;

  std::vector<int> last(static_cast<std::size_t>(total) * total, -1000);  // last minute a pair worked
  auto log_qso = [&](int a, int b, int minute) {
    std::string sent_a = next_sent(c.logs[a]), sent_b = next_sent(c.logs[b]);
    c.qsos.push_back({a, b, static_cast<int>(c.logs[a].size()), static_cast<int>(c.logs[b].size())});
    c.logs[a].push_back(
        make_line(static_cast<int>(c.logs[a].size()) + 1, minute + c.clock[a], c.calls[b], sent_b, sent_a));
    c.logs[b].push_back(
        make_line(static_cast<int>(c.logs[b].size()) + 1, minute + c.clock[b], c.calls[a], sent_a, sent_b));
    last[static_cast<std::size_t>(a) * total + b] = last[static_cast<std::size_t>(b) * total + a] = minute;
  };

  // Three rounds a minute; in each, a station short of its aim joins with the chance that reaches it.
  const int kRounds = 3;
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  const double join = std::min(1.0, 1.6 * s.lines / (static_cast<double>(s.minutes) * kRounds));
  std::vector<int> ghost_minute;
  for (int g = 0; g < s.ghosts; ++g) ghost_minute.push_back(5 + static_cast<int>(rng() % (s.minutes - 10)));
  std::vector<int> ready;
  for (int m = 1; m < s.minutes - 1; ++m) {
    // A ghost works one station once, one whose log is not full.
    for (int g = 0; g < s.ghosts; ++g) {
      if (ghost_minute[g] != m) continue;
      int a = static_cast<int>(rng() % s.stations);
      for (int k = 0; k < s.stations && c.logs[a].size() >= logfile::kMaxLines; ++k) a = (a + 1) % s.stations;
      if (c.logs[a].size() < logfile::kMaxLines) log_qso(a, s.stations + g, s.start_minute + m);
    }
    for (int r = 0; r < kRounds; ++r) {
      ready.clear();
      for (int i = 0; i < s.stations; ++i)
        if (static_cast<int>(c.logs[i].size()) < s.lines && chance(rng) < join) ready.push_back(i);
      std::shuffle(ready.begin(), ready.end(), rng);
      for (std::size_t i = 0; i + 1 < ready.size(); i += 2) {
        int a = ready[i], b = ready[i + 1];
        int minute = s.start_minute + m;
        if (minute - last[static_cast<std::size_t>(a) * total + b] >= 30) log_qso(a, b, minute);
      }
    }
  }
  return c;
}

// What the judge should find on one line of a station's copy.
struct Expected {
  bool contact = true;  // false: a line that is no contact (the empty line Enter leaves)
  report::judge::Verdict verdict = report::judge::Verdict::confirmed;
  int worked = -1;       // busted: the station really worked
  int minutes_off = -1;  // not in log: how far off the partner's line is; -1 when not looked at
  bool unique = false;   // not submitted: no other judged station names the call
  std::string fault;     // the fault injected, for messages
};

struct Copy {
  std::vector<logfile::Line> lines;
  std::vector<Expected> expected;  // parallel to lines
};

struct Faults {
  // Each kind this many times: a miscopied received number, a busted call, a line left out of one side, a
  // time 40 minutes off, a dupe, a Sent left stale by a correction, a phantom line before the real contact,
  // a busted call into a team worked 4 minutes later, a damaged time, a Call of control bytes, a repeat six
  // minutes later; a call with its letters swapped across the digit, the team's own call logged, a call
  // two characters off, the calls of two neighbouring lines swapped, the hour not advanced (12:00 to
  // 12:29 keyed as 11:xx), a time with two digits swapped, a block of lines pasted twice, a first line
  // with Sent and Received swapped.
  int per_kind = 2;
  int withheld = 2;       // stations that send no report (the ghosts never do)
  bool other_key = true;  // one station's report written with another key
  bool empty_last_line = true;
  // Whole stations whose clock is off, in minutes: positive slow (their times behind), negative fast; 60
  // and 180 minutes fast are local times.
  std::vector<int> clock_errors = {2, 12, -25, -60, -180};
  bool drift = true;      // one station's clock gaining a minute every 15 minutes
  int shift_minutes = 0;  // every time moved this far round the clock at the end: 720 makes 22:00 to 04:00
};

struct Faulted {
  std::vector<Copy> copies;  // one per station
  std::vector<bool> sends;   // whether the station's report is among those judged
  int other_key = -1;        // the station whose report is written with another key, or -1
  int injected = 0;          // faults injected into the copies
  // Per station, the clock offset the judge should find (positive slow), against the true time: the
  // minute's jitter of the simulation and the clock error injected.
  std::vector<int> clock_offset;
  std::vector<int> clock_error;    // per station, the clock error injected (0 for most)
  std::vector<int> per_kind;       // how many faults of each kind on contacts went in
  int drift_station = -1;          // the station whose clock drifts, or -1
  std::vector<int> drift_offsets;  // per line of its copy, the offset the judge should find there
};

// b less a in minutes, the shorter way round the clock.
inline int clock_gap(int a, int b) {
  return ((b - a) % 1440 + 1440 + 720) % 1440 - 720;
}

inline int minute_of(const logfile::Line& l) {
  return std::stoi(field(l, 1).substr(0, 2)) * 60 + std::stoi(field(l, 1).substr(2));
}

inline void set_field(logfile::Line& l, std::size_t f, const std::string& text) {
  std::copy(text.begin(), text.end(), l.text.begin() + logfile::kFieldStart[f]);
}

// The Sent the relay chain gives the line at position `at` of a log.
inline std::string sent_at(const std::vector<logfile::Line>& log, std::size_t at) {
  return next_sent(std::vector<logfile::Line>(log.begin(), log.begin() + at));
}

// Inserts a contact line into a copy where its time falls (after the lines at or before that minute),
// judged `e`; returns its position.
inline std::size_t insert_contact(Copy& copy, int minute, const std::string& call,
                                  const std::string& received, const std::string& sent, const Expected& e) {
  std::size_t at = 0;
  while (at < copy.lines.size() && minute_of(copy.lines[at]) <= minute) ++at;
  copy.lines.insert(copy.lines.begin() + at,
                    make_line(static_cast<int>(at) + 1, minute, call, received, sent));
  copy.expected.insert(copy.expected.begin() + at, e);
  return at;
}

// Copies of the true logs with known faults in them, and what the judge should find on every line.
inline Faulted inject(const Contest& c, int stations, const Faults& f, unsigned seed) {
  using report::judge::Verdict;
  std::mt19937 rng(seed * 7919u + 13u);
  const int total = static_cast<int>(c.calls.size());
  Faulted out;
  out.sends.assign(total, true);
  for (int g = stations; g < total; ++g) out.sends[g] = false;
  std::vector<int> order(stations);
  for (int i = 0; i < stations; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  std::size_t next = 0;
  for (int i = 0; i < f.withheld; ++i) out.sends[order[next++]] = false;
  if (f.other_key) out.other_key = order[next++];
  auto judged = [&](int s) { return out.sends[s] && s != out.other_key; };

  // The stations whose whole clock is off.
  out.clock_offset.assign(total, 0);
  out.clock_error.assign(total, 0);
  for (int s = 0; s < total; ++s) out.clock_offset[s] = -c.clock[s];
  for (std::size_t k = 0; k < f.clock_errors.size() && next < order.size(); ++k) {
    int s = order[next++];
    out.clock_error[s] = f.clock_errors[k];
    out.clock_offset[s] += out.clock_error[s];
  }

  if (f.drift && next < order.size()) out.drift_station = order[next++];

  // Every line as the true log holds it, judged on the rules: what the partner's report allows.
  out.copies.resize(total);
  for (const Qso& q : c.qsos) {
    for (int side = 0; side < 2; ++side) {
      int me = side ? q.b : q.a, other = side ? q.a : q.b;
      Expected e;
      if (!out.sends[other]) e.verdict = Verdict::not_submitted;
      if (other == out.other_key) e.verdict = Verdict::unverified;
      Copy& copy = out.copies[me];
      copy.expected.resize(c.logs[me].size());
      copy.expected[side ? q.line_b : q.line_a] = e;
    }
  }
  for (int s = 0; s < total; ++s) out.copies[s].lines = c.logs[s];

  // Faults on contacts between two judged stations, each station in one fault at most.
  enum Kind {
    repeat,         // first, as it needs a station whose clock is off
    first_swapped,  // and this one a contact on a first line
    miscopy,
    busted,
    left_out,
    time_off,
    dupe,
    stale_sent,
    phantom,
    busted_near,
    damaged_time,
    control_call,
    bust_digit,
    bust_own,
    bust_two,
    bust_swap,
    hour_late,
    swapped_time,
    pasted,
    kinds
  };
  std::vector<int> qsos(c.qsos.size());
  for (std::size_t i = 0; i < qsos.size(); ++i) qsos[i] = static_cast<int>(i);
  std::shuffle(qsos.begin(), qsos.end(), rng);
  std::vector<bool> used(total, false);
  if (out.drift_station >= 0) used[out.drift_station] = true;
  std::vector<std::pair<int, Qso>> chosen;  // kind, contact
  int counts[kinds] = {};
  auto names_near = [&](int who, const std::string& call, int minute) {
    for (const logfile::Line& l : c.logs[who]) {
      int m = std::stoi(field(l, 1).substr(0, 2)) * 60 + std::stoi(field(l, 1).substr(2));
      if (field(l, 2) == call && std::abs(m - minute) <= 20) return true;
    }
    return false;
  };
  std::vector<std::string> busted_call;  // per chosen fault, the call a busted line logs
  std::vector<int> worked_next;          // per chosen fault, busted near: the station worked a minute later
  auto station_of = [&](const std::string& call) {
    auto it = std::find(c.calls.begin(), c.calls.end(), call);
    return it == c.calls.end() ? -1 : static_cast<int>(it - c.calls.begin());
  };
  for (int qi : qsos) {
    const Qso& q = c.qsos[qi];
    if (!judged(q.a) || !judged(q.b) || used[q.a] || used[q.b]) continue;
    int kind = -1;
    for (int k = 0; k < kinds && kind < 0; ++k)
      if (counts[k] < f.per_kind) kind = k;
    if (kind < 0) break;
    const bool grows = kind == dupe || kind == phantom || kind == busted_near || kind == repeat;
    if (grows && (c.logs[q.a].size() >= logfile::kMaxLines || c.logs[q.b].size() >= logfile::kMaxLines))
      continue;
    if ((kind == stale_sent || kind == phantom) && q.line_a == 0) continue;
    int next_station = -1;
    const logfile::Line& la = c.logs[q.a][q.line_a];
    int minute = std::stoi(field(la, 1).substr(0, 2)) * 60 + std::stoi(field(la, 1).substr(2));
    std::string x;
    if (kind == busted) {
      // One character off the call really worked, or its digit and letter swapped; never a station that
      // could take the line for its own.
      const std::string& b = c.calls[q.b];
      std::vector<std::string> candidates = {b.substr(0, 2) + b[3] + b[2]};
      for (char ch = 'A'; ch <= 'Z'; ++ch)
        if (ch != b[3]) candidates.push_back(b.substr(0, 3) + ch);
      std::shuffle(candidates.begin(), candidates.end(), rng);
      for (const std::string& cand : candidates) {
        auto it = std::find(c.calls.begin(), c.calls.end(), cand);
        int station = it == c.calls.end() ? -1 : static_cast<int>(it - c.calls.begin());
        if (station == q.a || (station >= 0 && !judged(station))) continue;
        if (station >= 0 && names_near(station, c.calls[q.a], minute)) continue;
        if (names_near(q.a, cand, minute)) continue;
        x = cand;
        break;
      }
      if (x.empty()) continue;
    }
    // A time moved 40 minutes must not land beside a line with the same call: the dupe rule reads the log.
    if (kind == time_off && names_near(q.a, c.calls[q.b], minute + 40)) continue;
    // The partner's first line sends 000001 as well: swapped, its line would read the same.
    if (kind == first_swapped && (q.line_a != 0 || q.line_b == 0)) continue;
    if (kind == bust_digit || kind == bust_own || kind == bust_two) {
      // A call the spelling rule cannot see: letters swapped across the digit, the own call, two off.
      const std::string& b = c.calls[q.b];
      if (kind == bust_digit) x = std::string() + b[0] + b[3] + b[2] + b[1];
      if (kind == bust_own) x = c.calls[q.a];
      if (kind == bust_two)
        x = b.substr(0, 2) + static_cast<char>('0' + (b[2] - '0' + 1) % 10) +
            static_cast<char>('A' + (b[3] - 'A' + 1) % 26);
      if (x == b || (kind != bust_own && x == c.calls[q.a])) continue;
      const int station = station_of(x);
      if (station >= 0 && names_near(station, c.calls[q.a], minute)) continue;
      if (kind != bust_own && names_near(q.a, x, minute)) continue;
    }
    int swap_partner = -1;  // bust_swap: the station A worked on its next line
    if (kind == bust_swap) {
      if (q.line_a + 1 >= static_cast<int>(c.logs[q.a].size())) continue;
      const logfile::Line& ln = c.logs[q.a][q.line_a + 1];
      swap_partner = station_of(field(ln, 2));
      if (swap_partner < 0 || swap_partner == q.b || !judged(swap_partner) || minute_of(ln) - minute > 10)
        continue;
    }
    if (kind == pasted && c.logs[q.a].size() + 30 > logfile::kMaxLines) continue;
    if (kind == busted_near) {
      // A logged the call of a station one off B (its last letter), and worked that station a minute later.
      const std::string& b = c.calls[q.b];
      for (char ch = 'A'; ch <= 'Z' && next_station < 0; ++ch) {
        int station = station_of(b.substr(0, 3) + ch);
        if (station < 0 || station == q.a || station == q.b || !judged(station) || used[station]) continue;
        if (c.logs[station].size() >= logfile::kMaxLines) continue;
        if (names_near(station, c.calls[q.a], minute) || names_near(q.a, c.calls[station], minute)) continue;
        next_station = station;
      }
      if (next_station < 0) continue;
      used[next_station] = true;
    }
    // A repeat goes through a clock that is off, on one side.
    if (kind == repeat && out.clock_error[q.a] == 0 && out.clock_error[q.b] == 0) continue;
    used[q.a] = used[q.b] = true;
    ++counts[kind];
    chosen.push_back({kind, q});
    busted_call.push_back(x);
    worked_next.push_back(kind == bust_swap ? swap_partner : next_station);
  }

  // Expectations on the other halves of a fault whose lines lie in many partners' logs, found by their
  // columns once every fault is in (lines inserted into a partner's copy move them).
  struct Later {
    int station;
    std::string call, received, sent;
    int minutes_off;
  };
  std::vector<Later> later;
  // Whether a log holds a line naming `call` within `window` minutes of `minute`, other than line `skip`.
  auto own_near = [](const Copy& copy, const std::string& call, int minute, int window, std::size_t skip) {
    for (std::size_t i = 0; i < copy.lines.size(); ++i)
      if (i != skip && logfile::all_digits(logfile::field_text(copy.lines[i], 1)) &&
          field(copy.lines[i], 2) == call && std::abs(minute_of(copy.lines[i]) - minute) <= window)
        return true;
    return false;
  };

  // A station takes part in one fault at most, so that a line inserted or removed moves no other fault's
  // line.
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    auto [kind, q] = chosen[i];
    Copy& a = out.copies[q.a];
    Copy& b = out.copies[q.b];
    logfile::Line& la = a.lines[q.line_a];
    Expected& ea = a.expected[q.line_a];
    Expected& eb = b.expected[q.line_b];
    switch (kind) {
      case miscopy: {
        char& d = la.text[logfile::kFieldStart[3] + 3 + rng() % 3];
        d = static_cast<char>('0' + (d - '0' + 1 + rng() % 9) % 10);
        ea.verdict = Verdict::wrong_exchange;
        ea.fault = "miscopied received number";
        break;
      }
      case busted: {
        const std::string& x = busted_call[i];
        std::copy(x.begin(), x.end(), la.text.begin() + logfile::kFieldStart[2]);
        ea.verdict = Verdict::busted;
        ea.worked = q.b;
        ea.fault = "busted call " + x;
        eb.fault = "the other half of a busted call";
        break;
      }
      case left_out:
        b.lines.erase(b.lines.begin() + q.line_b);
        b.expected.erase(b.expected.begin() + q.line_b);
        ea.verdict = Verdict::nil;
        ea.minutes_off = 5;  // "no line of B names you within 5 minutes"
        ea.fault = "left out of the partner's log";
        break;
      case time_off: {
        // The exchanges agree both ways: one contact whatever the times say, credited with a note.
        int ma = minute_of(la) + 40;
        set_field(la, 1, hhmm(ma));
        ea.minutes_off = eb.minutes_off = 40;
        ea.fault = "time 40 minutes off";
        eb.fault = "the other half of a time 40 minutes off";
        break;
      }
      case stale_sent: {
        // The Sent as the editor made it from a received number mistyped on the line before and corrected
        // afterwards: the chain shows what A really sent, and B copied that.
        std::string sent = field(la, 4);
        sent[0] = static_cast<char>('0' + (sent[0] - '0' + 1 + rng() % 9) % 10);
        set_field(la, 4, sent);
        ea.fault = "a Sent left stale by a correction";
        eb.fault = "the other half of a stale Sent";
        break;
      }
      case phantom: {
        // A logged B three minutes before the real contact, which B never did.
        logfile::Line ghost = la;
        set_field(ghost, 1, hhmm(minute_of(la) - 3));
        set_field(ghost, 3, three(static_cast<int>(rng() % 1000)) + three(static_cast<int>(rng() % 1000)));
        Expected e;
        e.verdict = Verdict::nil;
        e.fault = "a phantom line before the real contact";
        ea.fault = "the real contact after a phantom line";
        a.lines.insert(a.lines.begin() + q.line_a, ghost);
        a.expected.insert(a.expected.begin() + q.line_a, e);
        break;
      }
      case busted_near: {
        // A logged C for B, and worked C for real a minute later.
        const int station = worked_next[i];
        Copy& cc = out.copies[station];
        const std::string wrong = c.calls[station];
        const int m = minute_of(la) + 4;
        const std::string a_sent = sent_at(a.lines, q.line_a + 1);
        // C's clock as C's other lines show it.
        const int mc = m - c.clock[q.a] + c.clock[station];
        std::size_t at_c = 0;
        while (at_c < cc.lines.size() && minute_of(cc.lines[at_c]) <= mc) ++at_c;
        const std::string c_sent = sent_at(cc.lines, at_c);
        Expected right;
        right.fault = "the contact worked a minute after a busted call for it";
        insert_contact(cc, mc, c.calls[q.a], a_sent, c_sent, right);
        a.lines.insert(a.lines.begin() + q.line_a + 1, make_line(q.line_a + 2, m, wrong, c_sent, a_sent));
        a.expected.insert(a.expected.begin() + q.line_a + 1, right);
        logfile::Line& busted_line = a.lines[q.line_a];
        set_field(busted_line, 2, wrong);
        Expected& eb2 = a.expected[q.line_a];
        eb2.verdict = Verdict::busted;
        eb2.worked = q.b;
        eb2.fault = "busted call " + wrong + " into a team worked 4 minutes later";
        b.expected[q.line_b].fault = "the other half of a busted call";
        break;
      }
      case damaged_time:
        set_field(la, 1, field(la, 1).substr(0, 1) + "O" + field(la, 1).substr(2));
        ea.verdict = Verdict::invalid;
        ea.fault = "a damaged time";
        eb.fault = "the other half of a damaged time";
        break;
      case control_call:
        set_field(la, 2, "\x01\x02\x03\x04");
        ea.verdict = Verdict::invalid;
        ea.fault = "a Call of control bytes";
        eb.fault = "the other half of a Call of control bytes";
        break;
      case repeat: {
        // The pair works again six minutes later: each side's second line is a contact of its own.
        Expected e;
        e.fault = "a repeat six minutes later";
        const int ma = minute_of(la) + 6, mb = minute_of(b.lines[q.line_b]) + 6;
        std::size_t at_a = 0, at_b = 0;
        while (at_a < a.lines.size() && minute_of(a.lines[at_a]) <= ma) ++at_a;
        while (at_b < b.lines.size() && minute_of(b.lines[at_b]) <= mb) ++at_b;
        const std::string sa = sent_at(a.lines, at_a), sb = sent_at(b.lines, at_b);
        insert_contact(a, ma, c.calls[q.b], sb, sa, e);
        insert_contact(b, mb, c.calls[q.a], sa, sb, e);
        break;
      }
      case dupe: {
        // Logged again two minutes later, with the Sent the chain gives it: a repeat, not a copy.
        logfile::Line again = la;
        set_field(again, 1, hhmm(minute_of(la) + 2));
        set_field(again, 4, sent_at(a.lines, q.line_a + 1));
        Expected e;
        e.verdict = Verdict::dupe;
        e.fault = "dupe";
        a.lines.insert(a.lines.begin() + q.line_a + 1, again);
        a.expected.insert(a.expected.begin() + q.line_a + 1, e);
        break;
      }
      case bust_digit:
      case bust_own:
      case bust_two: {
        const std::string& x = busted_call[i];
        set_field(la, 2, x);
        ea.verdict = Verdict::busted;
        ea.worked = q.b;
        ea.fault = std::string(kind == bust_digit ? "letters swapped across the digit: "
                               : kind == bust_own ? "the own call logged: "
                                                  : "two characters off: ") +
                   x;
        eb.fault = "the other half of a busted call";
        break;
      }
      case bust_swap: {
        // The calls of two neighbouring lines swapped: each line busted, each partner keeps its half.
        logfile::Line& ln = a.lines[q.line_a + 1];
        const std::string first = field(la, 2), second = field(ln, 2);
        set_field(la, 2, second);
        set_field(ln, 2, first);
        ea.verdict = a.expected[q.line_a + 1].verdict = Verdict::busted;
        ea.worked = q.b;
        a.expected[q.line_a + 1].worked = worked_next[i];
        ea.fault = a.expected[q.line_a + 1].fault = "the calls of two neighbouring lines swapped";
        eb.fault = "the other half of a swapped call";
        break;
      }
      case hour_late: {
        // 12:00 to 12:29 keyed as 11:00 to 11:29: the exchanges pair them, credited with the time noted.
        for (std::size_t k = 0; k < a.lines.size(); ++k) {
          logfile::Line& l = a.lines[k];
          const int m = minute_of(l);
          if (m < 12 * 60 || m >= 12 * 60 + 30 || own_near(a, field(l, 2), m - 60, 10, k)) continue;
          set_field(l, 1, hhmm(m - 60));
          const int partner = station_of(field(l, 2));
          if (partner < 0 || !judged(partner) || a.expected[k].verdict != Verdict::confirmed) continue;
          a.expected[k].minutes_off = 60;
          a.expected[k].fault = "the hour not advanced";
          later.push_back({partner, c.calls[q.a], field(l, 4), field(l, 3), 60});
        }
        break;
      }
      case swapped_time: {
        // Two digits of the time swapped (1105 keyed 1150, 1234 keyed 1324).
        const std::string t = field(la, 1);
        for (const std::string& u : {t.substr(0, 2) + t[3] + t[2], t.substr(0, 1) + t[2] + t[1] + t[3]}) {
          const int hh = std::stoi(u.substr(0, 2)), mm = std::stoi(u.substr(2));
          if (hh > 23 || mm > 59) continue;
          const int m = hh * 60 + mm, gap = std::abs(m - minute_of(la));
          if (gap < 10 || own_near(a, field(la, 2), m, 10, q.line_a)) continue;
          set_field(la, 1, u);
          ea.minutes_off = eb.minutes_off = gap;
          ea.fault = "time " + t + " keyed " + u;
          eb.fault = "the other half of a time keyed with two digits swapped";
          break;
        }
        if (ea.fault.empty()) {
          ea.fault = "a time whose swapped digits make no time: left as it was";
        }
        break;
      }
      case pasted: {
        // The lines of an hour around the contact keyed again further down.
        const int m = minute_of(la);
        std::vector<logfile::Line> block;
        for (const logfile::Line& l : a.lines)
          if (std::abs(minute_of(l) - m) < 30 && block.size() < 30) block.push_back(l);
        std::size_t at = q.line_a;
        while (at < a.lines.size() && minute_of(a.lines[at]) < m + 60) ++at;
        for (std::size_t k = 0; k < block.size(); ++k) {
          Expected e;
          e.verdict = Verdict::dupe;
          e.fault = "a line of a block pasted twice";
          a.lines.insert(a.lines.begin() + static_cast<std::ptrdiff_t>(at + k), block[k]);
          a.expected.insert(a.expected.begin() + static_cast<std::ptrdiff_t>(at + k), e);
        }
        break;
      }
      case first_swapped: {
        // The first line's Sent 000001 keyed as its Received, and the other way round.
        const std::string r = field(la, 3), snt = field(la, 4);
        set_field(la, 3, snt);
        set_field(la, 4, r);
        ea.verdict = Verdict::wrong_exchange;
        ea.fault = "the first line's Sent and Received swapped";
        eb.fault = "the other half of a first line with Sent and Received swapped";
        break;
      }
    }
    ++out.injected;
  }
  out.per_kind.assign(counts, counts + kinds);
  for (const Later& l : later) {
    Copy& copy = out.copies[l.station];
    for (std::size_t k = 0; k < copy.lines.size(); ++k)
      if (field(copy.lines[k], 2) == l.call && field(copy.lines[k], 3) == l.received &&
          field(copy.lines[k], 4) == l.sent && copy.expected[k].verdict == Verdict::confirmed) {
        // Both halves keyed an hour early: the times agree.
        const bool both = copy.expected[k].fault == "the hour not advanced" ||
                          copy.expected[k].fault == "the hour not advanced on both halves";
        copy.expected[k].minutes_off = both ? 0 : l.minutes_off;
        copy.expected[k].fault =
            both ? "the hour not advanced on both halves" : "the other half of an hour not advanced";
      }
  }

  // A clock gaining a minute every 15 minutes from the station's first line.
  if (out.drift_station >= 0) {
    Copy& copy = out.copies[out.drift_station];
    const int first = copy.lines.empty() ? 0 : minute_of(copy.lines.front());
    out.drift_offsets.assign(copy.lines.size(), 0);
    for (std::size_t k = 0; k < copy.lines.size(); ++k) {
      const int m = minute_of(copy.lines[k]), gain = (m - first) / 15;
      set_field(copy.lines[k], 1, hhmm(m + gain));
      out.drift_offsets[k] = -gain - c.clock[out.drift_station];
      copy.expected[k].fault = "a clock gaining a minute every 15 minutes";
    }
    ++out.injected;
  }

  // Whole clocks off, moving every line of the station with a valid time.
  for (int s = 0; s < total; ++s) {
    if (out.clock_error[s] == 0) continue;
    for (logfile::Line& l : out.copies[s].lines)
      if (logfile::all_digits(logfile::field_text(l, 1)))
        set_field(l, 1, hhmm(minute_of(l) - out.clock_error[s]));
    ++out.injected;
  }

  if (f.empty_last_line) {
    for (int s : order) {
      if (!judged(s) || used[s] || out.copies[s].lines.empty() ||
          out.copies[s].lines.size() >= logfile::kMaxLines)
        continue;
      Copy& copy = out.copies[s];
      copy.lines.push_back(make_line(static_cast<int>(copy.lines.size()) + 1,
                                     std::stoi(field(copy.lines.back(), 1).substr(0, 2)) * 60 +
                                         std::stoi(field(copy.lines.back(), 1).substr(2)),
                                     "R", "000000", next_sent(copy.lines)));
      Expected e;
      e.contact = false;
      e.fault = "empty last line";
      copy.expected.push_back(e);
      ++out.injected;
      break;
    }
  }

  // A contest across midnight: every time moved round the clock.
  if (f.shift_minutes != 0) {
    for (Copy& copy : out.copies)
      for (logfile::Line& l : copy.lines)
        if (logfile::all_digits(logfile::field_text(l, 1)) &&
            logfile::minutes_of_day(logfile::field_text(l, 1)))
          set_field(l, 1, hhmm(minute_of(l) + f.shift_minutes));
  }

  // A call that no judged station but one names is a unique.
  std::vector<std::vector<int>> named(total);
  for (int s = 0; s < total; ++s) {
    if (!judged(s)) continue;
    for (const logfile::Line& l : out.copies[s].lines) {
      auto it = std::find(c.calls.begin(), c.calls.end(), field(l, 2));
      if (it == c.calls.end()) continue;
      auto& who = named[it - c.calls.begin()];
      if (std::find(who.begin(), who.end(), s) == who.end()) who.push_back(s);
    }
  }
  for (int s = 0; s < total; ++s) {
    if (!judged(s)) continue;
    Copy& copy = out.copies[s];
    for (std::size_t i = 0; i < copy.lines.size(); ++i) {
      if (copy.expected[i].verdict != Verdict::not_submitted) continue;
      auto it = std::find(c.calls.begin(), c.calls.end(), field(copy.lines[i], 2));
      copy.expected[i].unique = it != c.calls.end() && named[it - c.calls.begin()].size() == 1;
      if (copy.expected[i].fault.empty())
        copy.expected[i].fault =
            copy.expected[i].unique ? "unique call that sent no report" : "call that sent no report";
    }
  }
  return out;
}

// A station's report around its copy of the log: the entry in CP866 as the program keys it, and three
// members with Cyrillic names.
inline logfile::Report report_of(const std::string& call, const std::vector<logfile::Line>& lines,
                                 int claimed, int position) {
  logfile::Report r;
  r.call = std::string(con::cp866("Позывной      - ").c_str()) + call + " ";
  r.rezult = std::string(con::cp866("Заявлено очков - ").c_str()) + std::to_string(claimed) + " ";
  r.position = std::string(con::cp866("Номер позиции   - ").c_str()) + std::to_string(position) + " ";
  const std::string names[] = {con::cp866("Иванов Иван Иванович").c_str(),
                               con::cp866("Петрова Анна Сергеевна").c_str(),
                               con::cp866("Сидоров Пётр").c_str()};
  for (int i = 0; i < 3; ++i) {
    const std::string& n = names[i];
    std::copy(n.begin(), n.end(), r.members[i].full_name);
    std::string d = "12.05.80";
    std::copy(d.begin(), d.end(), r.members[i].birth_date);
  }
  r.lines = lines;
  return r;
}

}  // namespace contest_sim
