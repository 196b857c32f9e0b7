// The text-mode console calls over the virtual screen.
#include "console/conio.h"

#include "console/driver.h"
#include "console/screen.h"

namespace con {

namespace {
bool on_screen(int l, int t, int r, int b) {
  return l >= 1 && t >= 1 && r <= kCols && b <= kRows && l <= r && t <= b;
}

void scroll_window_up() {
  Screen& s = screen();
  for (int y = s.win_top; y < s.win_bottom; ++y)
    for (int x = s.win_left; x <= s.win_right; ++x) s.at(x, y) = s.at(x, y + 1);
  for (int x = s.win_left; x <= s.win_right; ++x) s.at(x, s.win_bottom) = Cell{' ', s.attr};
}

void line_feed() {
  Screen& s = screen();
  if (s.cur_y < s.win_bottom) {
    ++s.cur_y;
  } else {
    scroll_window_up();
  }
}

void output(unsigned char c) {
  Screen& s = screen();
  switch (c) {
    case '\a':
      return;
    case '\b':
      if (s.cur_x > s.win_left) --s.cur_x;
      return;
    case '\n':
      line_feed();
      return;
    case '\r':
      s.cur_x = s.win_left;
      return;
    default:
      break;
  }
  s.at(s.cur_x, s.cur_y) = Cell{c, s.attr};
  if (s.cur_x < s.win_right) {
    ++s.cur_x;
  } else {
    s.cur_x = s.win_left;
    line_feed();
  }
}
}  // namespace

int directvideo = 0;

void gettextinfo(text_info* r) {
  const Screen& s = screen();
  r->winleft = s.win_left;
  r->wintop = s.win_top;
  r->winright = s.win_right;
  r->winbottom = s.win_bottom;
  r->attribute = s.attr;
  r->normattr = 0x07;
  r->currmode = 3;  // 80-column colour text
  r->screenheight = kRows;
  r->screenwidth = kCols;
  r->curx = static_cast<u8>(s.cur_x - s.win_left + 1);
  r->cury = static_cast<u8>(s.cur_y - s.win_top + 1);
}

void window(int left, int top, int right, int bottom) {
  if (!on_screen(left, top, right, bottom)) return;
  Screen& s = screen();
  s.win_left = static_cast<u8>(left);
  s.win_top = static_cast<u8>(top);
  s.win_right = static_cast<u8>(right);
  s.win_bottom = static_cast<u8>(bottom);
  s.cur_x = s.win_left;
  s.cur_y = s.win_top;
}

void clrscr() {
  Screen& s = screen();
  for (int y = s.win_top; y <= s.win_bottom; ++y)
    for (int x = s.win_left; x <= s.win_right; ++x) s.at(x, y) = Cell{' ', s.attr};
  s.cur_x = s.win_left;
  s.cur_y = s.win_top;
}

void gotoxy(int x, int y) {
  Screen& s = screen();
  int ax = s.win_left + x - 1, ay = s.win_top + y - 1;
  if (x < 1 || y < 1 || ax > s.win_right || ay > s.win_bottom) return;
  s.cur_x = static_cast<u8>(ax);
  s.cur_y = static_cast<u8>(ay);
}

int wherex() {
  const Screen& s = screen();
  return s.cur_x - s.win_left + 1;
}
int wherey() {
  const Screen& s = screen();
  return s.cur_y - s.win_top + 1;
}

void textcolor(int color) {
  u8& attr = screen().attr;
  attr = static_cast<u8>((attr & 0x70) | (color & 0x8F));
}
void textbackground(int color) {
  u8& attr = screen().attr;
  attr = static_cast<u8>((attr & 0x8F) | ((color & 0x07) << 4));
}
void textattr(int attr) {
  screen().attr = static_cast<u8>(attr);
}

int cputs(const char* s) {
  unsigned char last = 0;
  for (; *s; ++s) output(last = static_cast<unsigned char>(*s));
  return last;
}

int putch(int c) {
  output(static_cast<unsigned char>(c));
  return c & 0xFF;
}

int gettext(int left, int top, int right, int bottom, void* dest) {
  if (!on_screen(left, top, right, bottom)) return 0;
  const Screen& s = screen();
  auto* out = static_cast<unsigned char*>(dest);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const Cell& c = s.at(x, y);
      *out++ = c.ch;
      *out++ = c.attr;
    }
  return 1;
}

int puttext(int left, int top, int right, int bottom, const void* src) {
  if (!on_screen(left, top, right, bottom)) return 0;
  Screen& s = screen();
  const auto* in = static_cast<const unsigned char*>(src);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      s.at(x, y) = Cell{in[0], in[1]};
      in += 2;
    }
  return 1;
}

void set_cursor_shape(u8 start, u8 end) {
  Screen& s = screen();
  s.cursor_start = start;
  s.cursor_end = end;
}

void bell() {
  if (driver()) driver()->bell();
}

void reset_console() {
  // Light grey on black, the window the whole screen with the cursor at its top left, the underline cursor.
  screen().cells.fill(Cell{' ', 0x07});
  window(1, 1, kCols, kRows);
  textattr(0x07);
  set_cursor_shape(6, 7);
  directvideo = 0;
  reset_keyboard();
}

}  // namespace con
