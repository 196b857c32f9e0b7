// The console calls the program draws through, in the classic text-mode console style, over the virtual
// screen. Positions are 1-based; text output, gotoxy and wherex/wherey are relative to the output window;
// gettext/puttext take absolute positions and copy nothing unless the rectangle is wholly on the screen
// with its corners in order. The classic header holds the keyboard calls too: they come with it from
// keyboard.h, made in keyboard.cpp.
#pragma once
#include "console/keyboard.h"
#include "console/types.h"

namespace con {

struct text_info {
  u8 winleft, wintop, winright, winbottom;
  u8 attribute, normattr;
  u8 currmode;
  u8 screenheight, screenwidth;
  u8 curx, cury;  // relative to the window
};

void gettextinfo(text_info* r);
void window(int left, int top, int right, int bottom);  // ignored unless on the screen and in order
void clrscr();                                          // window to blanks in the current attribute
void gotoxy(int x, int y);                              // ignored outside the window
int wherex();
int wherey();
void textcolor(int color);       // foreground and blink bit
void textbackground(int color);  // background 0 to 7
void textattr(int attr);
// Text output at the cursor in the current attribute: \a is ignored, \b moves left, \n moves down, \r goes
// to the window's left column; every other byte is a glyph. Output wraps at the window's right edge and
// scrolls the window up past its bottom row.
int cputs(const char* s);
int putch(int c);
int gettext(int left, int top, int right, int bottom, void* dest);       // 1 done, 0 refused
int puttext(int left, int top, int right, int bottom, const void* src);  // 1 done, 0 refused
// Text output straight to video memory (1) or through the BIOS (0): the program sets it at start-up; it
// changes nothing here, where all output goes to the virtual screen.
extern int directvideo;
void set_cursor_shape(u8 start, u8 end);
void bell();  // the terminal's bell; no cell, no cursor and no attribute changes

// Back to the state of a freshly started console: blanks in light grey on black, full window, cursor at
// (1, 1) and visible, keyboard state emptied.
void reset_console();

}  // namespace con
