// The pull-down menu and the menu bar. Both read keys only through the key queue; a handler steers them
// by its result and by the keys it pushes.
#include "myio1/menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "console/alloc.h"
#include "console/conio.h"
#include "console/keys.h"
#include "myio1/cells.h"
#include "myio1/cursor_text.h"
#include "myio1/keyqueue.h"

namespace myio1 {

namespace {

void (*g_menu_help)() = nullptr;

// Writes a label from column x, to column `last` at most; labels may come from a loaded file, so one never
// runs past the screen's last column (cputs would wrap it onto the next row).
void put_label(int x, int y, const char* label, u8 attr, int last = 80) {
  last = std::min(last, 80);
  if (x < 1 || x > last) return;
  std::array<char, 81> clipped{};
  std::size_t room = static_cast<std::size_t>(last - x + 1);
  std::size_t n = std::strlen(label);
  if (n > room) n = room;
  std::memcpy(clipped.data(), label, n);
  put_str(static_cast<u8>(x), static_cast<u8>(y), clipped.data(), attr);
}

// Clears menu->under however menu_v ends, after which its buffer is gone.
struct under_reset {
  menu_rec* menu;
  ~under_reset() { menu->under = nullptr; }
};

}  // namespace

i16 menu_v(menu_rec* m) {
  const int L = m->left, T = m->top, R = m->right, B = m->bottom;
  con::text_info before;
  con::gettextinfo(&before);
  con::window(1, 1, 80, 25);
  cur_off();

  // The box with one column to its right and two rows below: it takes in the shadow, and the labels where
  // one from a loaded file runs past the box.
  int SR = R + 1;
  for (int i = 0; i < m->count; ++i)
    SR = std::max(SR, std::min(80, L + 1 + static_cast<int>(std::strlen(m->items[i].label))));
  con::owned<u8> under;
  under_reset reset_under{m};
  if (m->overlay == 1) {
    int w = SR - L + 1, h = B - T + 3;
    std::size_t cells = (w > 0 && h > 0) ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
    under = con::zalloc_owned<u8>(2 * cells);
    m->under = under.get();
    if (under) con::gettext(L, T, SR, B + 2, under.get());
  }

  textbar(L, T, R, B, m->frame, m->frame_attr);
  const int title_len = m->title ? static_cast<int>(std::strlen(m->title)) : 0;
  if (title_len > 0) {
    int h = (R - L) / 2;
    // 2.01, not 2: a title of even length stands half a cell right of column L + h, not half a cell left.
    int col = static_cast<int>(std::ceil(h - title_len / 2.01 + L));
    put_str(static_cast<u8>(col), static_cast<u8>(T), m->title, m->title_attr);
  }
  fill_win(L + 1, T + 1, R - 1, B - 1, ' ', m->text_attr);
  for (int i = 1; i <= m->count; ++i) put_label(L + 2, T + i, m->items[i - 1].label, m->text_attr);

  const u8 inner = static_cast<u8>(R - L - 1);  // the highlight spans the row's inner width
  int c = m->current;
  mark(L + 1, T + c, m->mark_attr, inner);

  auto close = [&] {
    if (m->overlay == 1 && under) con::puttext(L, T, SR, B + 2, under.get());
    under.reset();
    m->under = nullptr;
    m->current = static_cast<u8>(c);
    con::window(before.winleft, before.wintop, before.winright, before.winbottom);
    con::gotoxy(before.curx, before.cury);
  };

  int v = 1;
  for (;;) {
    v = mybioskey();
    switch (v) {
      case con::kUp:
      case con::kDown:
        mark(L + 1, T + c, m->text_attr, inner);
        if (v == con::kUp) {
          c = (c == 1) ? m->count : c - 1;
        } else {
          c = (c == m->count) ? 1 : c + 1;
        }
        mark(L + 1, T + c, m->mark_attr, inner);
        break;
      case con::kEnter:
      case con::kSpace: {
        const menu_item& item = m->items[c - 1];
        if (item.handler != nullptr) {
          v = item.handler(item.arg);
          // The handler may have changed the label, also made it longer: it stays within what closing puts
          // back.
          put_label(L + 2, T + c, item.label, m->mark_attr, SR);
        }
        break;
      }
      case con::kF1:
        if (g_menu_help) g_menu_help();
        break;
      case con::kEsc:
      case con::kLeft:
      case con::kRight:
        if (m->overlay == 1) {
          close();
          return static_cast<i16>(v);
        }
        break;
      default:
        break;
    }
    if (v == con::kEnter || v == con::kSpace) break;
  }
  close();
  return static_cast<i16>(c);
}

void set_menu_help(void (*help)()) {
  g_menu_help = help;
}

i16 menu_h(menu_rec* m) {
  const int L = m->left, T = m->top, R = m->right;
  cur_off();
  auto offset = con::zalloc_owned<u8>(m->count);  // each label's first column, from L
  auto length = con::zalloc_owned<u8>(m->count);
  if (!offset || !length) return 0;

  fill_win(L, T, R, T, ' ', m->text_attr);
  int p = 2;
  for (int i = 0; i < m->count; ++i) {
    const char* label = m->items[i].label;
    int n = static_cast<int>(std::strlen(label));
    put_label(L + p, T, label, m->text_attr);
    offset.get()[i] = static_cast<u8>(p);
    length.get()[i] = static_cast<u8>(n);
    p += n + 1;
  }
  auto paint = [&](int entry, u8 attr) {
    mark(L + offset.get()[entry - 1], T, attr, length.get()[entry - 1]);
  };

  int c = m->current;
  paint(c, m->mark_attr);

  int v = 1;
  // Runs entry c's handler; a Left or Right it returns goes to the queue, so the next read moves the bar.
  auto run = [&] {
    const menu_item& item = m->items[c - 1];
    if (item.handler == nullptr) return;
    v = item.handler(item.arg);
    cur_off();
    if (v == con::kLeft || v == con::kRight) myungetch(static_cast<u16>(v));
  };

  if (m->overlay == 0) run();
  while (v != kEndBar) {
    cur_off();
    v = mybioskey();
    switch (v) {
      case con::kEnter:
        run();
        break;
      case con::kLeft:
      case con::kRight:
        paint(c, m->text_attr);
        if (v == con::kLeft) {
          c = (c == 1) ? m->count : c - 1;
        } else {
          c = (c == m->count) ? 1 : c + 1;
        }
        paint(c, m->mark_attr);
        if (m->overlay == 0) run();
        break;
      case con::kF1:
        if (g_menu_help) g_menu_help();
        break;
      default:
        break;
    }
  }
  return 0;
}

}  // namespace myio1
