// The duplicate check run when a call sign has been keyed, and the call field's keywords.
#pragma once
#include "logbook/log.h"

namespace logbook {

// The duplicate settings of the run: g_dupe.
struct DupeSettings {
  u8 on = 0;       // `check_f`: 1 while duplicate checking is on (ZEBU switches it)
  i16 window = 5;  // `dupetime`: the duplicate window in minutes (DUP and a digit sets it)
};
extern DupeSettings g_dupe;

// What the check found in the call sign of a line.
struct DupeFound {
  enum Event : u8 {
    kNone,       // no keyword, no duplicate: the editor goes on to Received
    kSwitched,   // ZEBU: the check was switched on or off; the call sign is keyed anew
    kWindow,     // DUP and a digit: the window was set; the call sign is keyed anew
    kDuplicate,  // a duplicate of `earlier`: the editor goes back to Time
  };
  Event event = kNone;
  i16 earlier = -1;  // `dupe_line`: the earlier line the duplicate stands on (kDuplicate only)
};

// Checks the call sign of `line` against the lines before it, acting on the keywords in it.
DupeFound check(i16 line);
i16 timed(i16 t1, i16 t2);

}  // namespace logbook
