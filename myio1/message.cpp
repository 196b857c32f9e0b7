// The one-line yes/no box.
#include "myio1/message.h"

#include <cstring>

#include "console/conio.h"
#include "console/saved_rect.h"
#include "myio1/cells.h"

namespace myio1 {

namespace {
// Y and y, and the CP866 capital and small De, the first letter of the Russian "yes".
bool means_yes(int c) {
  return c == 'Y' || c == 'y' || c == 132 || c == 164;
}

// Shows the box and reads the key that answers it: the character, or 0 for an extended key (whose scan
// code is read too).
int answer_key(u8 x, u8 y, const char* text) {
  int n = static_cast<int>(std::strlen(text));
  const u8 white_on_blue = c2a(15, 1);
  con::textattr(white_on_blue);
  con::window(1, 1, 80, 25);
  // The box, its shadow, one more column and two more rows. Without the buffer the box is still shown
  // and answered; the cells under it are then not put back.
  con::SavedRect under(x, y, x + n + 3, y + 5);
  textbar(x, y, x + n + 1, y + 2, 4, c2a(14, 1));
  put_str(x + 1, y + 1, text, white_on_blue);
  int c = con::getch();
  if (c == 0) con::getch();  // an extended key: its scan code goes too, and the answer is no
  under.restore();
  return c;
}
}  // namespace

i16 message(u8 x, u8 y, const char* text) {
  const int c = answer_key(x, y, text);
  return (c != 0 && means_yes(c)) ? 1 : 0;
}

Answer ask(u8 x, u8 y, const char* text) {
  const int c = answer_key(x, y, text);
  if (c == 27) return Answer::cancel;
  return (c != 0 && means_yes(c)) ? Answer::yes : Answer::no;
}

}  // namespace myio1
