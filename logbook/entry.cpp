// The team's entry: the three entry strings and the fields that edit their values.
#include "logbook/entry.h"

#include <cstring>

#include "base/cp866.h"
#include "myio1/cells.h"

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

}  // namespace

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

}  // namespace logbook
