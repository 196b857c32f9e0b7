// The dupe rule: a contact whose call sign stands in an earlier contact line less than the window before
// it. The window comparison (in_dupe_window) is the one the log editor, check and the judge all make. Check
// and the judge measure the distance round the clock (minutes_apart_on_clock: 2358 and 0001 are three
// minutes apart), as a log keeps no date and a contest may cross 00:00 UTC; the editor measures it as its
// own timed does, the plain difference of the minute counts, with no wrap at midnight. The rest is check's
// reading of it: only the latest earlier line with the call is compared, and calls are compared whole (the
// whole Call column, trailing blanks aside), not as a part of the rest of the line as the editor does.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "logfile/report.h"

namespace logfile {

inline constexpr int kDefaultDupeWindow = 5;  // minutes

inline constexpr int kMinutesPerDay = 24 * 60;

// How many minutes apart two minutes of the day (0 to 1439) lie, the shorter way round 00:00.
constexpr int minutes_apart_on_clock(int a, int b) {
  const int d = a > b ? a - b : b - a;
  return d > kMinutesPerDay - d ? kMinutesPerDay - d : d;
}

// Whether a repeat `apart` minutes from an earlier line lies within the dupe window: less than `window`
// minutes. A window of 0 holds nothing.
constexpr bool in_dupe_window(int apart, int window) {
  return apart < window;
}

struct Dupe {
  std::size_t line = 0;     // index of the repeating line
  std::size_t earlier = 0;  // index of the latest earlier line with the same call
  int minutes = 0;          // how far apart their times are, round the clock
};

// The rule applied line by line, for a reader that takes each line once.
class DupeWindow {
 public:
  // For a log of up to `lines` lines.
  DupeWindow(std::size_t lines, int window_minutes);

  // The next contact line of the log (is_contact), index i, with its time in minutes when that is a valid
  // HHMM: the dupe it makes, if any, the times compared round the clock. A line with a blank call is passed
  // over; a line whose time, or whose latest earlier line's time, is not valid is compared with nothing. A
  // window of 0 finds none. Inline, as it runs for every line of a log.
  std::optional<Dupe> next_contact(std::size_t i, const Line& line, std::optional<int> minutes) {
    const std::uint32_t call = call_key(line);
    if (call == kBlankCall) return std::nullopt;
    Slot& slot = slot_of(call);
    const Slot before = slot;
    const int now = minutes ? *minutes : -1;
    slot = {call, static_cast<std::uint32_t>(i), static_cast<std::int16_t>(now)};
    // One test of the parts together: whether a call is new or seen is as likely one way as the other, a
    // dupe is rare.
    const int apart = minutes_apart_on_clock(now, before.minutes);
    if ((before.call == 0) | (now < 0) | (before.minutes < 0) | !in_dupe_window(apart, window_))
      return std::nullopt;
    return Dupe{i, before.line, apart};
  }

 private:
  struct Slot {          // all zero: free
    std::uint32_t call;  // the Call column's four bytes; 0 for a free slot (a call has a non-NUL byte)
    std::uint32_t line;
    std::int16_t minutes;  // -1: no valid time
  };
  Slot& slot_of(std::uint32_t call) {
    for (std::size_t i = ((call * 0x9E3779B1u) >> (32 - bits_)) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.call == 0 || s.call == call) return s;
    }
  }

  // The four bytes of a Call column as one key; trailing blanks are part of it on both sides alike.
  static std::uint32_t call_key(const Line& line) {
    static_assert(kFieldWidth[2] == sizeof(std::uint32_t));
    std::uint32_t k;
    std::memcpy(&k, line.text.data() + kFieldStart[2], sizeof k);
    return k;
  }
  static constexpr std::uint32_t kBlankCall = 0x20202020;  // four blanks, in any byte order

  int window_;
  unsigned bits_ = 1;
  std::size_t mask_ = 0;
  std::unique_ptr<Slot[]> slots_;  // open addressing: one allocation a log, not one a call
};

// The dupes of a whole log, in log order.
std::vector<Dupe> find_dupes(const Report& report, int window_minutes);

}  // namespace logfile
