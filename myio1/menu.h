// Table-driven pull-down menus and the menu bar; handlers steer them by their results and the key queue.
#pragma once
#include "myio1/field.h"

namespace myio1 {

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
i16 menu_h(menu_rec* menu);  // bar: runs until its value is 45; returns 0

}  // namespace myio1
