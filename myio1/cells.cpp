// Character cells, filled rectangles, the highlight run, shadows and framed boxes.
#include "myio1/cells.h"

#include <array>
#include <cstddef>

#include "console/alloc.h"
#include "console/conio.h"
#include "myio1/keyqueue.h"
#include "myio1/menu.h"
#include "myio1/message.h"

namespace myio1 {

u8 maxx = 80, maxy = 25;

namespace {

// Frame characters of styles 0 to 3 (4 to 7 draw the same frames and add a shadow), CP866 codes.
struct frame_chars {
  u8 top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr std::array<frame_chars, 4> kFrames = {{
    {218, 191, 192, 217, 196, 179},  // single
    {201, 187, 200, 188, 205, 186},  // double
    {214, 183, 211, 189, 196, 186},  // single across, double down
    {213, 184, 212, 190, 205, 179},  // double across, single down
}};

// Cells of the rectangle with these corners; 0 when the corners are out of order (the console would
// refuse such a rectangle anyway, so nothing is allocated for it).
std::size_t rect_cells(int x1, int y1, int x2, int y2) {
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  return (w > 0 && h > 0) ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
}

}  // namespace

void put_ch(u8 x, u8 y, u8 attr, u8 ch) {
  const u8 cell[2] = {ch, attr};
  con::puttext(x, y, x, y, cell);
}

void put_str(u8 x, u8 y, const char* text, u8 attr) {
  int old_x = con::wherex(), old_y = con::wherey();
  con::gotoxy(x, y);
  con::textattr(attr);
  con::cputs(text);
  con::gotoxy(old_x, old_y);
}

void fill_win(u8 x1, u8 y1, u8 x2, u8 y2, u8 ch, u8 attr) {
  std::size_t n = rect_cells(x1, y1, x2, y2);
  if (n == 0) return;
  auto buf = con::zalloc_owned<u8>(2 * n);
  if (!buf) return;
  for (std::size_t i = 0; i < n; ++i) {
    buf.get()[2 * i] = ch;
    buf.get()[2 * i + 1] = attr;
  }
  con::puttext(x1, y1, x2, y2, buf.get());
}

void mark(u8 x, u8 y, u8 attr, u8 len) {
  // The run and the cell after it must lie on the screen.
  if (len > 80 || x + len > maxx || y > maxy || x == 0 || y == 0) return;
  std::array<u8, 2 * 81> cells;  // len + 1 cells, at most 81
  if (!con::gettext(x, y, x + len, y, cells.data())) return;
  for (int i = 0; i < len; ++i) cells[2 * i + 1] = attr;
  con::puttext(x, y, x + len, y, cells.data());
}

void shadow(u8 x1, u8 y1, u8 x2, u8 y2) {
  con::window(1, 1, 80, 25);
  if (x2 > maxx || y2 > maxy || x1 == 0 || y1 == 0) return;
  std::size_t n = rect_cells(x1, y1, x2, y2);
  if (n == 0) return;
  auto buf = con::zalloc_owned<u8>(2 * n);
  if (!buf) return;
  if (!con::gettext(x1, y1, x2, y2, buf.get())) return;
  // The strip's last cell stays as it is: the other strip of the shadow darkens the corner.
  int dark = (x1 == x2) ? y2 - y1 : x2 - x1;
  for (int i = 0; i < dark; ++i) buf.get()[2 * i + 1] &= 7;
  con::puttext(x1, y1, x2, y2, buf.get());
}

void textbar(u8 x1, u8 y1, u8 x2, u8 y2, u8 style, u8 attr) {
  if (style > 7) return;  // no frame characters are defined for it
  const frame_chars& f = kFrames[style & 3];
  fill_win(x1 + 1, y1, x2 - 1, y1, f.horizontal, attr);
  fill_win(x1 + 1, y2, x2 - 1, y2, f.horizontal, attr);
  fill_win(x2, y1 + 1, x2, y2 - 1, f.vertical, attr);
  fill_win(x1, y1 + 1, x1, y2 - 1, f.vertical, attr);
  put_ch(x1, y1, attr, f.top_left);
  put_ch(x2, y1, attr, f.top_right);
  put_ch(x1, y2, attr, f.bottom_left);
  put_ch(x2, y2, attr, f.bottom_right);
  if (style >= 4 && y2 < maxy && x2 < maxx) {
    shadow(x1 + 1, y2 + 1, x2 + 2, y2 + 1);  // the row below
    shadow(x2 + 1, y1 + 1, x2 + 1, y2 + 1);  // the column to the right
  }
}

void reset_toolkit() {
  keybuf.fill(0);
  set_hint_place(nullptr);
  set_menu_help(nullptr);
  g_box_hints = true;
  maxx = 80;
  maxy = 25;
}

}  // namespace myio1
