// The team members' records and the form that edits one member's data, field after field.
#include "logbook/team.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "base/cp866.h"
#include "console/conio.h"
#include "console/saved_rect.h"
#include "myio1/cells.h"
#include "myio1/cursor_text.h"
#include "myio1/field.h"

namespace logbook {

Team g_team;

namespace {

static constexpr auto kTitle = con::cp866(" Данные об участнике ");
static constexpr auto kNameLabel = con::cp866(" Ф И О :");
static constexpr auto kBirthLabel = con::cp866(" Дата рождения :               ");
static constexpr auto kQthLabel = con::cp866(" QTH :  ");
static constexpr auto kRankLabel = con::cp866(" Спортивный разряд :");
static constexpr auto kCallLabel = con::cp866(" Позывной :");
static constexpr auto kMemberTitle = con::cp866(" Участник 1 ");  // the digit is the member's
constexpr int kMemberTitleX = 34, kMemberTitleY = 19;             // under the form, centred below its title

// One field of the form: where it lies in the record, where its label and value stand, and the
// editor's box for it (the text is edited at left + 2 of row top + 1, where the value is shown).
struct form_field {
  std::size_t offset, size;
  const char* label;
  u8 label_x, label_y;
  u8 value_x, value_y;
  u8 left, top, maxlen;
};

constexpr std::array<form_field, 5> kFields = {{
    {offsetof(member_rec, full_name), sizeof(member_rec::full_name), kNameLabel, 8, 10, 17, 10, 15, 9, 53},
    {offsetof(member_rec, birth_date), sizeof(member_rec::birth_date), kBirthLabel, 8, 12, 25, 12, 23, 11, 8},
    {offsetof(member_rec, qth), sizeof(member_rec::qth), kQthLabel, 8, 14, 15, 14, 13, 13, 20},
    {offsetof(member_rec, rank), sizeof(member_rec::rank), kRankLabel, 8, 16, 29, 16, 27, 15, 8},
    {offsetof(member_rec, callsign), sizeof(member_rec::callsign), kCallLabel, 45, 16, 57, 16, 55, 15, 9},
}};

constexpr std::size_t kWorkSize = 180;
// The longest value any field can hold, and what the field editor takes of an old text.
static_assert(sizeof(member_rec::full_name) < kWorkSize && 53 + 4 < kWorkSize);

char* field_of(member_rec* rec, const form_field& f) {
  return reinterpret_cast<char*>(rec) + f.offset;
}

// A record value as text, cut at the field's size when a damaged file left it without a terminator.
void value_text(member_rec* rec, const form_field& f, char* out, std::size_t limit) {
  const char* v = field_of(rec, f);
  std::size_t n = strnlen(v, f.size);
  if (n > limit) n = limit;
  std::memcpy(out, v, n);
  out[n] = '\0';
}

// Shows a value in white on blue as it stands in the record, character for character: a value read from a
// damaged file can neither move the cursor nor run past the form's inside (column 76).
void show_value(member_rec* rec, const form_field& f) {
  char text[kWorkSize] = {};
  value_text(rec, f, text, std::min<std::size_t>(f.size, 76 - f.value_x + 1));
  std::size_t n = std::strlen(text);
  if (n == 0) return;
  std::array<u8, 2 * kWorkSize> cells{};
  for (std::size_t i = 0; i < n; ++i) {
    cells[2 * i] = static_cast<u8>(text[i]);
    cells[2 * i + 1] = myio1::c2a(15, 1);
  }
  con::puttext(f.value_x, f.value_y, f.value_x + static_cast<int>(n) - 1, f.value_y, cells.data());
}

// The field editor for the form's values, placed on each field in turn: yellow on blue, inserting, every
// character admitted, the screen under it saved.
myio1::field_rec form_editor(char* work) {
  using myio1::c2a;
  return {.frame_attr = c2a(1, 1),
          .text_attr = c2a(14, 1),
          .title_attr = c2a(1, 1),
          .frame = myio1::kNoFrame,
          .buf = work,
          .insert = 1,
          .strip_lead = 1,
          .save = 1,
          .strip_allow = 1,
          .filter = myio1::kFilterNone,
          .init_attr = c2a(14, 1)};
}

// Edits one value where it is shown. A value left without a change of its text (Esc, Up or Down, or Enter
// on the same characters but for trailing blanks) keeps its bytes as they were; a new text is stored,
// always terminated inside the field.
void edit_field(member_rec* rec, const form_field& f, myio1::field_rec& e, char* work) {
  std::memset(work, 0, kWorkSize);
  // The field editor takes at most maxlen + 4 characters of an old text.
  value_text(rec, f, work, f.maxlen + 4u);
  work[myio1::lastch(work) + 1] = '\0';
  std::array<char, kWorkSize> offered;
  std::memcpy(offered.data(), work, kWorkSize);
  e.left = f.left;
  e.top = f.top;
  e.width = f.maxlen;
  e.maxlen = f.maxlen;
  myio1::edit1(&e);
  char* dst = field_of(rec, f);
  bool left_alone = std::memcmp(offered.data(), work, kWorkSize) == 0;
  if (!left_alone && !myio1::same_text(dst, f.size, work, kWorkSize)) {
    std::size_t n = strnlen(work, f.size - 1);
    std::memcpy(dst, work, n);
    dst[n] = '\0';
  }
  con::textcolor(15);
  show_value(rec, f);
}

// Whose data the form shows: " Участник 2 " under the form, in the status line's colours. Nothing for a
// record that is none of the members'.
void show_member_title(const member_rec* record) {
  const auto& members = g_team.members;
  const auto it = std::find(members.begin(), members.end(), record);
  if (it == members.end()) return;
  std::string title = kMemberTitle.c_str();
  title[title.size() - 2] = static_cast<char>('1' + (it - members.begin()));
  std::array<u8, 2 * 16> cells{};
  for (std::size_t i = 0; i < title.size(); ++i) {
    cells[2 * i] = static_cast<u8>(title[i]);
    cells[2 * i + 1] = myio1::c2a(14, 1);
  }
  con::puttext(kMemberTitleX, kMemberTitleY, kMemberTitleX + static_cast<int>(title.size()) - 1,
               kMemberTitleY, cells.data());
}

}  // namespace

i16 teamed(member_rec* record) {
  // Room for the whole screen, as for every full-size form.
  con::SavedRect under(2, 2, 78, 21, 80 * 25);
  if (!under.ok()) return -1;
  const member_rec before = *record;

  con::textcolor(15);
  con::textbackground(1);
  myio1::textbar(3, 8, 77, 18, 5, myio1::c2a(14, 1));
  con::window(1, 1, 80, 25);
  con::gotoxy(29, 8);
  con::cputs(kTitle);
  con::window(4, 9, 76, 17);
  con::clrscr();
  con::window(1, 1, 80, 25);
  show_member_title(record);

  myio1::cur_on();
  for (const form_field& f : kFields) {
    con::gotoxy(f.label_x, f.label_y);
    con::cputs(f.label);
    show_value(record, f);
  }

  std::array<char, kWorkSize> work{};
  myio1::field_rec e = form_editor(work.data());
  for (const form_field& f : kFields) edit_field(record, f, e, work.data());

  under.restore();
  con::window(1, 1, 80, 25);
  myio1::cur_off();
  // A change the log file would store must not be lost without the save question.
  if (g_log.count > 0 && std::memcmp(&before, record, sizeof before) != 0) g_log.unsaved = 1;
  return 1;
}

}  // namespace logbook
