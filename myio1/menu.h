// Table-driven pull-down menus and the menu bar; handlers steer them by their results and the key queue.
#pragma once
#include "console/keys.h"
#include "myio1/field.h"

namespace myio1 {

// The value that ends the bar's loop, whether a handler returns it or it is read as a key: the key code of
// Alt held while 4 and 5 are typed on the numeric keypad.
inline constexpr i16 kEndBar = con::kAltKeypad45;

struct menu_item {
  const char* label;   // read afresh whenever drawn
  handler_fn handler;  // may be null
  void* arg;
};

struct menu_rec {  // every member starts at zero or null
  u8 left = 0, top = 0, right = 0, bottom = 0;
  u8 frame_attr = 0, text_attr = 0, title_attr = 0, mark_attr = 0;
  u8 overlay = 0;
  u8 spare_attr = 0;
  u8 frame = 0;
  const char* title = nullptr;
  void* under = nullptr;  // the saved screen cells while a pull-down with overlay 1 is open
  u8 count = 0;
  menu_item* items = nullptr;
  u8 current = 0;  // 1-based highlighted entry
};

i16 menu_v(menu_rec* menu);  // pull-down: entry number on Enter/Space, or Esc/Left/Right's key code
i16 menu_h(menu_rec* menu);  // bar: runs until its value is kEndBar; returns 0

// F1, which the menus know no other use for, read by the bar or a pull-down calls `help` (a page of the
// menus' keys), and the menu then goes on as before. Null: F1 is ignored like any key the menus do not know.
void set_menu_help(void (*help)());

}  // namespace myio1
