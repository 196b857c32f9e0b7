// The relay exchange's chain: what a contact line sends follows from the line before it. The one home of
// the rule, for check, the judge and whatever else reads a log's Sent column.
#pragma once

namespace logfile {

// What the first line of a log sends: the log's first-line template, 000001. Check warns on another, and
// the judge takes it as sent there as well.
inline constexpr int kFirstLineSent = 1;

// The Sent (as a number, 0 to 999999) that follows a line which received `received` and sent `sent`: the
// last three digits received, then that line's serial (the last three digits sent) plus one, 999 followed
// by 000.
constexpr int relay_sent_after(int received, int sent) {
  return (received % 1000) * 1000 + (sent % 1000 + 1) % 1000;
}

}  // namespace logfile
