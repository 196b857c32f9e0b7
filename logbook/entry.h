// The team's entry: call sign, claimed points and position number, each a label and a value in one string.
#pragma once
#include "logbook/log.h"
#include "myio1/field.h"

namespace logbook {

extern char* call;      // 40 bytes, value from index 16
extern char* rezult;    // 35 bytes, value from index 17
extern char* position;  // 28 bytes, value from index 18
extern myio1::field_rec c, r, pos;

void fill_entry_fields();  // fills c, r and pos for the strings above
i16 get_call(myio1::field_rec* f);
i16 checka();

}  // namespace logbook
