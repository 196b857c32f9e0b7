// What the log editor needs before it opens: the entry check, and the box text that names what is missing.
#pragma once
#include "logbook/log.h"

namespace logbook {

// What the log editor needs before it opens, in the order it is checked: the four conditions of the entry
// check (member 1's full name of 5 characters up to its last non-blank one, the date of birth, the position
// number, the claimed points), then a team call sign (neither NONE nor empty, not beginning with a blank).
enum class Missing : u8 { kNothing, kName, kBirthDate, kPosition, kPoints, kCallSign };
Missing missing_entry();
// The box that names what is missing (" Member 1: date of birth "); null for kNothing.
const char* missing_text(Missing m);

}  // namespace logbook
