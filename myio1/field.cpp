// The line field editor: one field of text edited in place, read character by character from the
// keyboard (never from the key queue).
#include "myio1/field.h"

#include <cstring>
#include <optional>

#include "base/ascii.h"
#include "console/alloc.h"
#include "console/conio.h"
#include "console/keys.h"
#include "console/saved_rect.h"
#include "myio1/cells.h"
#include "myio1/cursor_text.h"

namespace myio1 {

namespace {

constexpr int kBackspace = 8, kEnterChar = 13, kEscChar = 27;

// The character as the field stores it, or -1 when the filter refuses it.
int admit(u8 filter, int c) {
  using con::is_digit, con::is_letter;
  switch (filter) {
    case kFilterAlnum:
      return is_letter(c) || is_digit(c) ? c : -1;
    case kFilterLetters:
      return is_letter(c) ? c : -1;
    case kFilterDigits:
      return is_digit(c) ? c : -1;
    case kFilterHex:
      return con::is_hex_digit(c) ? c : -1;
    case kFilterNumber:
      return is_digit(c) || c == '.' ? c : -1;
    case kFilterCaps:
      if (con::is_lower(c)) return c - 'a' + 'A';
      return is_letter(c) || is_digit(c) ? c : -1;
    default:
      // Ctrl+Z would end the data of the log file, and everything after it would be lost on the next load.
      return c == con::kEndOfData ? -1 : c;
  }
}

// Throws away every keystroke typed ahead, an extended key whole.
void drop_typeahead() {
  while (con::bioskey(1)) {
    if (con::getch() == 0) con::getch();
  }
}

}  // namespace

i16 edit1(field_rec* f) {
  const int maxlen = f->maxlen;
  if (maxlen == 0) return 0;  // a field without positions has nothing to edit
  // The old text padded with blanks to maxlen; at most maxlen + 4 characters of it are taken, so a longer
  // text from a damaged file cannot overrun the copy. The last byte always stays NUL.
  auto work_buf = con::zalloc_owned<char>(static_cast<std::size_t>(maxlen) + 5);
  if (!work_buf) return 0;
  char* w = work_buf.get();
  std::memset(w, ' ', static_cast<std::size_t>(maxlen));
  std::memcpy(w, f->buf, strnlen(f->buf, static_cast<std::size_t>(maxlen) + 4));

  bool fresh = true;
  drop_typeahead();
  cur_on();
  bool insert = f->insert != 0;

  const int L = f->left, T = f->top, W = f->width;
  std::optional<con::SavedRect> under;
  if (f->save == 1) under.emplace(L, T, L + W + 2, T + 4, (W + 6) * 5);

  auto clear_row = [&] { fill_win(L + 1, T + 1, L + W, T + 1, ' ', f->text_attr); };
  auto show = [&](u8 attr) { put_str(L + 2, T + 1, w, attr); };
  // Left and Right keep the old content but end the state in which the first character replaces it.
  auto leave_fresh = [&] {
    if (fresh) clear_row();
    fresh = false;
  };

  if (f->frame != kNoFrame) {
    textbar(L, T, L + W + 1, T + 2, f->frame, f->frame_attr);
    if (f->title != nullptr) {
      int title_len = static_cast<int>(std::strlen(f->title));
      put_str(L + W / 2 - title_len / 2 + 1, T, f->title, f->title_attr);
      clear_row();
    }
  }
  show(f->init_attr);

  const int last = maxlen - 1;
  int pos = lastch(w);
  if (pos > last) pos = last;

  i16 result = 0;
  for (bool done = false; !done;) {
    con::gotoxy(L + 2 + pos, T + 1);
    int c = con::getch();
    if (c == 0) {
      switch (con::getch()) {
        case con::scan::kHome:
          pos = 0;
          break;
        case con::scan::kLeft:
          leave_fresh();
          if (pos > 0) --pos;
          break;
        case con::scan::kRight:
          leave_fresh();
          if (pos < last) ++pos;
          break;
        case con::scan::kEnd:
          pos = last;
          break;
        case con::scan::kIns:
          insert = !insert;
          break;
        case con::scan::kDel:
          std::memmove(w + pos, w + pos + 1, static_cast<std::size_t>(last - pos));
          w[last] = ' ';
          break;
        case con::scan::kUp:
        case con::scan::kDown:
          done = true;
          continue;
        default:
          break;
      }
      show(f->text_attr);
      continue;
    }

    if (c == kBackspace) {
      if (pos > 0) {
        std::memmove(w + pos - 1, w + pos, static_cast<std::size_t>(maxlen - pos));
        w[last] = ' ';
        --pos;
      }
    } else if (c == kEnterChar) {
      if (f->filter == kFilterDigits && f->strip_allow == 1 && f->strip_lead == 1) lefts(w);
      // The field's characters, and the old text's next one when it was longer: the call-sign entry keeps
      // the blank after its four characters this way.
      w[maxlen + 1] = '\0';
      std::memcpy(f->buf, w, std::strlen(w) + 1);
      if (f->on_enter != nullptr && f->on_enter_arg != nullptr) f->on_enter(f->on_enter_arg);
      done = true;
    } else if (c == kEscChar) {
      result = 27;
      done = true;
    } else if (int ch = admit(f->filter, c); ch >= 0) {
      if (fresh) {
        std::memset(w, ' ', static_cast<std::size_t>(maxlen));
        clear_row();
        pos = 0;
        fresh = false;
      }
      if (insert && pos < last) {
        std::memmove(w + pos + 1, w + pos, static_cast<std::size_t>(last - pos));
        w[pos++] = static_cast<char>(ch);
      } else {
        w[pos] = static_cast<char>(ch);
        if (!insert && pos < last) ++pos;
      }
    }
    con::gotoxy(L + 2 + pos, T + 1);
    show(f->text_attr);
  }

  work_buf.reset();
  cur_off();
  if (under) under->restore();
  con::gotoxy(1, 1);
  return result;
}

}  // namespace myio1
