// The team's entry: the three entry strings, the fields that edit their values, the call sign handler that
// switches logs, and the check made before the log editor opens.
#include "logbook/entry.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "console/keys.h"
#include "logbook/log_file.h"
#include "logbook/team.h"
#include "logfile/entry_check.h"
#include "myio1/cells.h"
#include "myio1/keyqueue.h"
#include "myio1/message.h"

namespace logbook {

Entry g_entry;

namespace {

constexpr char kNoTitle[] = "";
static constexpr auto kCallText = con::cp866("Позывной      - NONE ");
static constexpr auto kRezultText = con::cp866("Заявлено очков -  0 ");
static constexpr auto kPositionText = con::cp866("Номер позиции   - 0 ");
constexpr std::size_t text_len(const char* s) {
  return std::char_traits<char>::length(s);
}
static_assert(text_len(kCallText) == 21 && text_len(kRezultText) == 20 && text_len(kPositionText) == 20);

// Copies an initial text with its terminator; the rest of the zero-filled buffer stays zero.
void set_text(char* dst, const char* text) {
  std::memcpy(dst, text, text_len(text) + 1);
}

// The editable tail of an entry string, edited in place where the Заявка pull-down shows it.
myio1::field_rec value_field(u8 left, u8 top, u8 width, char* buf, u8 filter) {
  using myio1::c2a;
  return {.left = left,
          .top = top,
          .width = width,
          .frame_attr = c2a(14, 1),
          .text_attr = c2a(15, 3),
          .title_attr = c2a(14, 1),
          .frame = myio1::kNoFrame,
          .title = kNoTitle,
          .buf = buf,
          .maxlen = width,
          .strip_allow = 1,
          .filter = filter,
          .init_attr = c2a(14, 3)};
}

// A copy of a call sign value, bounded by the local buffer.
void copy_value(char (&dst)[kValueBuf], const char* src) {
  std::strncpy(dst, src, kValueBuf - 1);
  dst[kValueBuf - 1] = '\0';
}

// Puts a value back into the call sign string, within the room the string has behind its label.
void put_call_value(const char* value) {
  char* dst = g_entry.call + kCallValue;
  std::size_t room = kCallSize - kCallValue;
  std::size_t n = strnlen(value, room - 1);
  std::memcpy(dst, value, n);
  std::memset(dst + n, 0, room - n);
}

// The field editor keeps a value's length, so the value is unchanged exactly when the edited text is the
// start of the old one (a longer old value, read from a file, loses only its characters past the field).
bool same_value(const char* old_value, const char* new_value) {
  std::size_t n = std::strlen(new_value);
  return n <= std::strlen(old_value) && std::strncmp(old_value, new_value, n) == 0;
}

}  // namespace

i16 read_number(const char* s) {
  return logfile::entry_number(s);
}

void set_initial_entry() {
  set_text(g_entry.call, kCallText);
  set_text(g_entry.points, kRezultText);
  set_text(g_entry.position, kPositionText);
}

void fill_entry_fields() {
  g_entry.call_field = value_field(48, 2, 4, g_entry.call + kCallValue, myio1::kFilterCaps);
  g_entry.position_field = value_field(50, 3, 2, g_entry.position + kPositionValue, myio1::kFilterDigits);
  // Digits only: the entry check reads the points as a decimal number.
  g_entry.points_field = value_field(49, 4, 3, g_entry.points + kRezultValue, myio1::kFilterDigits);
}

i16 get_call(myio1::field_rec* f) {
  char old_value[kValueBuf];
  copy_value(old_value, g_entry.call + kCallValue);
  myio1::edit1(f);
  if (same_value(old_value, g_entry.call + kCallValue)) return 0;

  if (g_log.unsaved == 1) {
    // The old log goes to the old call sign's file, with the old call sign string in it.
    char new_value[kValueBuf];
    copy_value(new_value, g_entry.call + kCallValue);
    put_call_value(old_value);
    if (myio1::message(24, 7, " Current log is not saved . Save ? ") == 1 && savelog().failed()) {
      // The save failed: keep the old call sign and the log, so that nothing keyed is lost.
      return 0;
    }
    put_call_value(new_value);
  }

  if (g_log.count > 0) {
    allfree(g_log.count);
    g_log.count = 0;
    g_log.unsaved = 0;
  }

  if (loadlog() == LoadResult::loaded) {
    // Read as Right, Enter: the pull-down closes, the bar moves to Отчет and the editor opens.
    myio1::myungetch(con::kEnter);
    myio1::myungetch(con::kRight);
    return 1;
  }
  return 0;
}

Missing missing_entry() {
  if (g_team.members[0] == nullptr || g_team.members[1] == nullptr || g_team.members[2] == nullptr ||
      g_entry.call == nullptr || g_entry.points == nullptr || g_entry.position == nullptr)
    return Missing::kName;
  // The first problem that logbook-report's check finds too: one rule for both.
  const std::vector<logfile::EntryProblem> problems = logfile::entry_problems(report_of_log());
  if (problems.empty()) return Missing::kNothing;
  switch (problems.front().fault) {
    case logfile::EntryFault::short_name:
      return Missing::kName;
    case logfile::EntryFault::birth_date:
      return Missing::kBirthDate;
    case logfile::EntryFault::position:
      return Missing::kPosition;
    case logfile::EntryFault::claimed_points:
      return Missing::kPoints;
    case logfile::EntryFault::no_call:
    case logfile::EntryFault::call_none:
      break;
  }
  return Missing::kCallSign;
}

const char* missing_text(Missing m) {
  switch (m) {
    case Missing::kName:
      return " Member 1: full name of 5 characters or more ";
    case Missing::kBirthDate:
      return " Member 1: date of birth ";
    case Missing::kPosition:
      return " Position number 1-35 ";
    case Missing::kPoints:
      return " Claimed points 1-400 ";
    case Missing::kCallSign:
      return " Team call sign ";
    case Missing::kNothing:
      break;
  }
  return nullptr;
}

i16 checka() {
  Missing m = missing_entry();
  return m == Missing::kNothing || m == Missing::kCallSign ? 1 : 0;
}

}  // namespace logbook
