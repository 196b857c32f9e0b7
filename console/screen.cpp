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
  // Light grey on black, the window the whole screen with the cursor at its top left, the underline cursor.
  g_screen.cells.fill(Cell{' ', 0x07});
  window(1, 1, kCols, kRows);
  textattr(0x07);
  set_cursor_shape(6, 7);
  directvideo = 0;
  reset_keyboard();
}

}  // namespace con
