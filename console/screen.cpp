// The one virtual screen of the process, and the console's start-of-run state.
#include "console/screen.h"

#include "console/conio.h"
#include "console/keyboard.h"

namespace con {

namespace {
Screen g_screen;
}

Screen& screen() {
  return g_screen;
}

void reset_console() {
  Screen& s = g_screen;
  s.cells.fill(Cell{' ', 0x07});
  s.win_left = 1;
  s.win_top = 1;
  s.win_right = kCols;
  s.win_bottom = kRows;
  s.cur_x = 1;
  s.cur_y = 1;
  s.attr = 0x07;
  s.cursor_start = 6;
  s.cursor_end = 7;
  directvideo = 0;
  reset_keyboard();
}

}  // namespace con
