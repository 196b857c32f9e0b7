// The line check: what is wrong with one log line, read with the line before it. NN and Time in digits, NN
// one more than the line before, Time a valid HHMM and not earlier than the line before, Call of letters and
// digits, Received and Sent of six digits, Sent passing on the relay chain (000001 on the first line), and
// whether the line is a contact and holds its 27 characters. One home for these rules: logbook-report's
// check, the judge and the log editor all call it. Values in, findings out; the dupe rule is not part of it.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/tr.h"
#include "logfile/report.h"

namespace logfile {

enum class Severity { error, warning };

enum class LineFault {
  nn_not_digits,        // error: NN not three digits
  nn_out_of_order,      // error: NN not one more than the line before (001 on the first line)
  time_not_digits,      // error: Time not four digits
  time_invalid,         // error: Time not HHMM, 0000 to 2359
  time_earlier,         // warning: Time earlier than the line before's
  call_blank,           // error: Call all blanks
  call_not_plain,       // error: Call holds other characters than letters and digits
  received_not_digits,  // error: Received not six digits
  sent_not_digits,      // error: Sent not six digits
  relay_broken,         // error: Sent not the line before's last three received digits and its serial + 1
  first_sent,           // warning: the first line's Sent not 000001 (the log's first-line template)
  empty_line,           // warning: the empty line that Enter leaves after the last contact
  keyword_line,         // warning: a keyword line (ZEBU, DUP0 to DUP9)
  too_long,             // warning: the file's line held more than 27 characters
  cut_short,            // warning: the file's line held fewer than 27 characters
};

struct LineFinding {
  LineFault fault = LineFault::nn_not_digits;
  Severity severity = Severity::error;
  std::string message;  // the full wording, as check prints it (UTF-8), in the checker's language
  std::string note;     // a short wording for a status line, at most 60 characters (UTF-8), in English
};

// What the check reads from a line, once: each digit column that the line holds whole and all in digits, as
// its number, the time as minutes when it is a valid HHMM, and whether the line is a contact (is_contact).
struct LineFacts {
  std::optional<int> nn, time, minutes;
  std::optional<int> received_head, received_tail, sent_head, sent_serial;  // three digits each
  bool contact = false;
  bool received() const { return received_head && received_tail; }
  bool sent() const { return sent_head && sent_serial; }
};

LineFacts line_facts(const Line& line);

// The check of a log line by line, in log order, keeping what it needs of the line before. Quick on the
// usual line, which has no finding: each test is small, the messages are made apart.
class LineCheck {
 public:
  // The messages in tr's language.
  explicit LineCheck(const base::Tr& tr = base::Tr::locale()) : tr_(&tr) {}

  // Line `index` (from 0) of the log, after the lines before it: its findings, in the order of its columns,
  // appended to out. Returns the line's facts, for a caller that reads more of it (the time for a dupe rule).
  const LineFacts& next(std::size_t index, const Line& line, std::vector<LineFinding>& out);

 private:
  const base::Tr* tr_;
  LineFacts prev_;
  bool has_prev_ = false;
};

// The findings of one line alone, with the line before it (nullptr for the first line of the log): for the
// editor, which checks the line the cursor leaves.
std::vector<LineFinding> check_line(std::size_t index, const Line& line, const Line* before,
                                    const base::Tr& tr = base::Tr::locale());

}  // namespace logfile
