// The one-line yes/no box, and the hint beside a question that tells which keys answer it.
#include "myio1/message.h"

#include <array>
#include <cstring>

#include "base/cp866.h"
#include "console/conio.h"
#include "console/saved_rect.h"
#include "myio1/cells.h"

namespace myio1 {

bool g_box_hints = true;

namespace {
void (*g_hint_place)(const char*) = nullptr;

constexpr const char* kYesNo = con::cp866_text<"Y/Д - yes, any other key - no">;
constexpr const char* kYesNoCancel = con::cp866_text<"Y/Д - yes, Esc - cancel, any other key - no">;

// Y and y, and the CP866 capital and small De, the first letter of the Russian "yes".
bool means_yes(int c) {
  return c == 'Y' || c == 'y' || c == 132 || c == 164;
}

// The hint in the background under a box, with a blank on either side, its cells kept on the stack (no
// allocation, so that a box shown for want of memory still shows it) and put back by restore().
class BackgroundHint {
 public:
  BackgroundHint(int x, int y, const char* hint) {
    const int n = static_cast<int>(std::strlen(hint)) + 2;
    if (n == 2 || x < 2 || x - 1 + n - 1 > maxx || y > maxy) return;
    left_ = x - 1;
    right_ = left_ + n - 1;
    top_ = y;
    if (con::gettext(left_, top_, right_, top_, under_.data()) == 0) return;
    for (int i = 0; i < n; ++i)
      if (under_[2 * i] != 176 || under_[2 * i + 1] != c2a(7, 1)) return;  // not all background: none
    std::array<unsigned char, 2 * 80> cells;
    for (int i = 0; i < n; ++i) {
      cells[2 * i] = static_cast<unsigned char>(i == 0 || i == n - 1 ? ' ' : hint[i - 1]);
      cells[2 * i + 1] = c2a(15, 1);
    }
    shown_ = con::puttext(left_, top_, right_, top_, cells.data()) != 0;
  }
  void restore() {
    if (shown_) con::puttext(left_, top_, right_, top_, under_.data());
    shown_ = false;
  }

 private:
  int left_ = 0, right_ = 0, top_ = 0;
  bool shown_ = false;
  std::array<unsigned char, 2 * 80> under_{};
};

// Shows the box and reads the key that answers it: the character, or 0 for an extended key (whose scan
// code is read too). A question's hint stands beside it while it is up.
int answer_key(u8 x, u8 y, const char* text, const char* hint) {
  int n = static_cast<int>(std::strlen(text));
  const u8 white_on_blue = c2a(15, 1);
  con::textattr(white_on_blue);
  con::window(1, 1, 80, 25);
  // The box, its shadow, one more column and two more rows. Without the buffer the box is still shown
  // and answered; the cells under it are then not put back.
  con::SavedRect under(x, y, x + n + 3, y + 5);
  textbar(x, y, x + n + 1, y + 2, 4, c2a(14, 1));
  put_str(x + 1, y + 1, text, white_on_blue);
  if (!g_box_hints) hint = nullptr;
  auto* place = hint != nullptr ? g_hint_place : nullptr;
  BackgroundHint beside(x + 1, y + 4, hint != nullptr && place == nullptr ? hint : "");
  if (place) place(hint);
  con::textattr(white_on_blue);
  int c = con::getch();
  if (c == 0) con::getch();  // an extended key: its scan code goes too, and the answer is no
  if (place) place(nullptr);
  beside.restore();
  under.restore();
  return c;
}
}  // namespace

void set_hint_place(void (*show)(const char* hint)) {
  g_hint_place = show;
}

i16 message(u8 x, u8 y, const char* text) {
  const int c = answer_key(x, y, text, nullptr);
  return (c != 0 && means_yes(c)) ? 1 : 0;
}

i16 question(u8 x, u8 y, const char* text) {
  const int c = answer_key(x, y, text, kYesNo);
  return (c != 0 && means_yes(c)) ? 1 : 0;
}

Answer ask(u8 x, u8 y, const char* text) {
  const int c = answer_key(x, y, text, kYesNoCancel);
  if (c == 27) return Answer::cancel;
  return (c != 0 && means_yes(c)) ? Answer::yes : Answer::no;
}

}  // namespace myio1
