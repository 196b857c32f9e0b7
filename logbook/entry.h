// The team's entry: call sign, claimed points and position number, each a label and a value in one string.
#pragma once
#include "logbook/log.h"
#include "myio1/field.h"

namespace logbook {

// Buffer sizes of the entry strings and the index where each value starts behind its label.
inline constexpr int kCallSize = 40, kRezultSize = 35, kPositionSize = 28;
inline constexpr int kCallValue = 16, kRezultValue = 17, kPositionValue = 18;
inline constexpr int kValueBuf = 30;  // a call sign value copied aside while it is edited

extern char* call;      // 40 bytes, value from index 16
extern char* rezult;    // 35 bytes, value from index 17
extern char* position;  // 28 bytes, value from index 18
extern myio1::field_rec c, r, pos;

void set_initial_entry();  // the start-of-run texts: call sign NONE, points 0, position 0
void fill_entry_fields();  // fills c, r and pos for the strings above
i16 get_call(myio1::field_rec* f);
i16 checka();

// A value read as a decimal number the way the entry check reads it: leading blanks skipped, an optional
// sign, the digits up to the first other character (none gives 0), taken as a 16-bit signed integer.
i16 read_number(const char* s);

}  // namespace logbook
