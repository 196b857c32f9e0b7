#include "tests/e2e/harness/vt_screen.h"

#include <vterm.h>

#include <climits>
#include <cstdio>

#include "base/cp866.h"

namespace e2e {

namespace {

int on_settermprop(VTermProp prop, VTermValue* val, void* user) {
  if (prop == VTERM_PROP_ALTSCREEN || prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<VtScreen*>(user)->note_prop(prop, val->boolean != 0);
  return 1;
}

int on_csi(const char* leader, const long args[], int argcount, const char* intermed, char command,
           void* user) {
  std::string s = "CSI ";
  if (leader) s += leader;
  for (int i = 0; i < argcount; ++i) {
    if (i) s += ';';
    long a = CSI_ARG(args[i]);
    if (a != static_cast<long>(CSI_ARG_MISSING)) s += std::to_string(a);
  }
  if (intermed) s += intermed;
  s += command;
  static_cast<VtScreen*>(user)->note_unrecognised(s);
  return 1;
}

int on_osc(const char* command, size_t len, void* user) {
  static_cast<VtScreen*>(user)->note_unrecognised("OSC " + std::string(command, len));
  return 1;
}

int on_dcs(const char* command, size_t len, void* user) {
  static_cast<VtScreen*>(user)->note_unrecognised("DCS " + std::string(command, len));
  return 1;
}

void on_output(const char* s, size_t len, void* user) {
  auto* self = static_cast<VtScreen*>(user);
  if (self->on_answer) self->on_answer(std::string_view(s, len));
}

const VTermScreenCallbacks kScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = on_settermprop,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

const VTermParserCallbacks kFallbacks = {
    .text = nullptr,
    .control = nullptr,
    .escape = nullptr,
    .csi = on_csi,
    .osc = on_osc,
    .dcs = on_dcs,
    .resize = nullptr,
};

// The PC colour of a libvterm colour; the terminal's default colours read as light grey on black.
int pc_colour(const VTermScreen* screen, const VTermState* state, VTermColor c, bool foreground) {
  if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&c)) return 7;
  if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&c)) return 0;
  if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) return pc_from_ansi(c.indexed.idx);
  // A 256-colour index or an RGB colour: the nearest of the sixteen.
  vterm_screen_convert_color_to_rgb(screen, &c);
  int best = 0;
  long best_d = LONG_MAX;
  for (int i = 0; i < 16; ++i) {
    VTermColor p;
    vterm_state_get_palette_color(state, i, &p);
    vterm_state_convert_color_to_rgb(state, &p);
    long dr = p.rgb.red - c.rgb.red, dg = p.rgb.green - c.rgb.green, db = p.rgb.blue - c.rgb.blue;
    long d = dr * dr + dg * dg + db * db;
    if (d < best_d) best_d = d, best = i;
  }
  return pc_from_ansi(best);
}

}  // namespace

std::string utf8_of(char32_t u) {
  std::string o;
  if (u < 0x80) {
    o += static_cast<char>(u);
  } else if (u < 0x800) {
    o += static_cast<char>(0xC0 | (u >> 6));
    o += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    o += static_cast<char>(0xE0 | (u >> 12));
    o += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    o += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    o += static_cast<char>(0xF0 | (u >> 18));
    o += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    o += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    o += static_cast<char>(0x80 | (u & 0x3F));
  }
  return o;
}

VtScreen::VtScreen(int cols, int rows) : cols_(cols), rows_(rows) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, on_output, this);
  screen_ = vterm_obtain_screen(vt_);
  state_ = vterm_obtain_state(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_set_unrecognised_fallbacks(screen_, &kFallbacks, this);
  vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
  vterm_free(vt_);
}

void VtScreen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void VtScreen::resize(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  vterm_set_size(vt_, rows, cols);
  vterm_screen_flush_damage(screen_);
}

void VtScreen::note_prop(int prop, bool value) {
  if (prop == VTERM_PROP_ALTSCREEN) {
    altscreen_ = value;
    if (value) altscreen_entered_ = true;
  } else if (prop == VTERM_PROP_CURSORVISIBLE) {
    cursor_visible_ = value;
  }
}

Cell VtScreen::cell(int col, int row) const {
  Cell out;
  out.ch = " ";
  out.code = ' ';
  if (col < 1 || col > cols_ || row < 1 || row > rows_) return out;
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
  if (c.chars[0] != 0 && c.chars[0] != static_cast<uint32_t>(-1)) {
    out.ch.clear();
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) out.ch += utf8_of(c.chars[i]);
    out.code = c.chars[1] ? -1 : con::unicode_to_cp866(c.chars[0]);
  }
  out.bold = c.attrs.bold;
  out.blink = c.attrs.blink;
  out.reverse = c.attrs.reverse;
  int fg = pc_colour(screen_, state_, c.fg, true);
  int bg = pc_colour(screen_, state_, c.bg, false);
  // Eight-colour terminals show a bright foreground as bold and a bright background as blinking.
  bool fg_low = VTERM_COLOR_IS_INDEXED(&c.fg) && c.fg.indexed.idx < 8;
  bool bg_low = VTERM_COLOR_IS_INDEXED(&c.bg) && c.bg.indexed.idx < 8;
  if (out.bold && (fg_low || VTERM_COLOR_IS_DEFAULT_FG(&c.fg))) fg |= 8;
  if (out.blink && (bg_low || VTERM_COLOR_IS_DEFAULT_BG(&c.bg))) bg |= 8;
  if (out.reverse) std::swap(fg, bg);
  out.fg = fg;
  out.bg = bg;
  return out;
}

std::string VtScreen::row_text(int row, int from, int to) const {
  if (to <= 0 || to > cols_) to = cols_;
  std::string s;
  for (int col = from; col <= to; ++col) {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    if (c.chars[0] == static_cast<uint32_t>(-1)) continue;  // the right half of a wide character
    s += cell(col, row).ch;
  }
  return s;
}

std::string VtScreen::text() const {
  std::string s;
  for (int r = 1; r <= rows_; ++r) s += row_text(r) + '\n';
  return s;
}

int VtScreen::cursor_col() const {
  VTermPos p;
  vterm_state_get_cursorpos(state_, &p);
  return p.col + 1;
}

int VtScreen::cursor_row() const {
  VTermPos p;
  vterm_state_get_cursorpos(state_, &p);
  return p.row + 1;
}

std::string VtScreen::dump() const {
  static const char hex[] = "0123456789abcdef";
  std::string s = "screen " + std::to_string(cols_) + "x" + std::to_string(rows_) + ", cursor (" +
                  std::to_string(cursor_col()) + "," + std::to_string(cursor_row()) + ") " +
                  (cursor_visible_ ? "shown" : "hidden") + (altscreen_ ? ", alternate screen" : "") + "\n";
  for (int r = 1; r <= rows_; ++r) {
    char num[16];
    std::snprintf(num, sizeof num, "%2d|", r);
    s += num + row_text(r) + "|\n";
  }
  s += "colours (foreground, background per cell):\n";
  for (int r = 1; r <= rows_; ++r) {
    char num[16];
    std::snprintf(num, sizeof num, "%2d|", r);
    std::string fg, bg;
    for (int c = 1; c <= cols_; ++c) {
      Cell cl = cell(c, r);
      fg += hex[cl.fg & 15];
      bg += hex[cl.bg & 15];
    }
    s += num + fg + "|\n  |" + bg + "|\n";
  }
  return s;
}

}  // namespace e2e
