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

struct menu_rec {
  u8 left, top, right, bottom;
  u8 frame_attr, text_attr, title_attr, mark_attr;
  u8 overlay;
  u8 spare_attr;
  u8 frame;
  const char* title;
  void* under;  // the saved screen cells while a pull-down with overlay 1 is open
  u8 count;
  menu_item* items;
  u8 current;  // 1-based highlighted entry
};

i16 menu_v(menu_rec* menu);  // pull-down: entry number on Enter/Space, or Esc/Left/Right's key code
i16 menu_h(menu_rec* menu);  // bar: runs until its value is kEndBar; returns 0

}  // namespace myio1
