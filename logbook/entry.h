// The team's entry: call sign, claimed points and position number, each a label and a value in one string.
#pragma once
#include "logbook/log.h"
#include "myio1/field.h"

namespace logbook {

// Buffer sizes of the entry strings and the index where each value starts behind its label.
inline constexpr int kCallSize = 40, kRezultSize = 35, kPositionSize = 28;
inline constexpr int kCallValue = 16, kRezultValue = 17, kPositionValue = 18;
inline constexpr int kValueBuf = 30;  // a call sign value copied aside while it is edited

// The entry strings and the fields that edit their values, for the run: g_entry.
struct Entry {
  char* call = nullptr;               // `call`: 40 bytes, the team call sign from index 16
  char* points = nullptr;             // `rezult`: 35 bytes, the claimed points from index 17
  char* position = nullptr;           // `position`: 28 bytes, the position number from index 18
  myio1::field_rec call_field{};      // `c`: edits the call sign in the Заявка pull-down
  myio1::field_rec points_field{};    // `r`: edits the claimed points
  myio1::field_rec position_field{};  // `pos`: edits the position number
};
extern Entry g_entry;

void set_initial_entry();  // the start-of-run texts: call sign NONE, points 0, position 0
void fill_entry_fields();  // fills the three fields for the strings above

}  // namespace logbook
