// The screen side of the terminal driver: keeps a copy of what the terminal shows and turns the virtual
// screen into the few bytes that bring the terminal up to date: only changed cells, the cheapest cursor
// moves, colour changes only where the colour changes, every cell through the glyph table.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/term_caps.h"
#include "console/term_charset.h"

namespace con {

class TermOutput {
 public:
  TermOutput(const TermCaps& caps, const GlyphMap& glyphs);

  // The terminal's size; the next frame repaints everything.
  void set_size(int cols, int rows);
  // The terminal's contents are unknown (after a resize, a suspend, a notice): the next frame clears it
  // and draws every cell.
  void invalidate();
  // Appends the bytes that make the terminal show s at its top-left, with s's cursor.
  void frame(const Screen& s, std::string& out);
  // Appends a cleared terminal with `lines` (plain ASCII) from the top row down, cursor hidden.
  void notice(const std::vector<std::string>& lines, std::string& out);

  // Taking the terminal (alternate screen) and putting it back (colours reset, cursor shown, alternate
  // screen left, or the screen cleared where there is none).
  std::string start_bytes() const;
  std::string restore_bytes() const;

 private:
  struct Sgr {  // a colour or mode string: anything before a trailing ECMA-48 SGR, and that SGR's parameters
    std::string prefix, params;
    bool has_params = false;
  };
  struct Look {            // how a PC attribute is shown
    int fg = -1, bg = -1;  // terminal colour numbers; -1: the terminal's default
    bool bold = false, blink = false, rev = false;
  };

  // What the terminal shows and the state it is in: saved and restored to try a frame two ways.
  struct State {
    std::array<Cell, kCols * kRows> shown{};
    std::array<bool, kRows> dirty{};  // rows whose cells are unknown (scrolled in): drawn whole
    bool full = true;
    int cx = -1, cy = -1;  // the terminal's cursor, 0-based; -1: unknown
    Look look{};           // the colours and modes in force
    int look_key = -1;     // look_key_ of the attribute in force; -1: the terminal's defaults (after a reset)
    int cursor = -1;       // 1 shown, 0 hidden, -1 unknown
  };
  struct Band {  // rows top..bottom scroll by one: up (the bottom row comes in blank) or down (the top row)
    int top = 0, bottom = -1;
    bool up = true;
    int saved = 0;  // changed rows that the scroll leaves right
  };

  static Sgr parse_sgr(const std::string& s);
  void emit_sgr(const Sgr* const* pieces, int n, std::string& out);
  void set_look(u8 attr, std::string& out);
  void reset_look();
  void move(int x, int y, const Cell* row, std::string& out);
  void put_cell(int x, int y, const Cell* row, std::string& out);
  void cup(int x, int y, std::string& out) const;
  void csr(int top, int bottom, std::string& out) const;
  bool param1(const std::string& cap, bool ansi, char final, int base, int n, std::string& out) const;
  Band find_band(const Screen& s, bool up) const;
  void scroll(const Band& b, std::string& out);
  void draw_rows(const Screen& s, int from, int to, std::string& out);
  void draw_cursor(const Screen& s, std::string& out);
  void draw(const Screen& s, std::string& out);

  TermCaps caps_;
  GlyphMap glyphs_;
  std::array<Look, 256> look_{};
  std::array<int, 256> look_key_{};
  Sgr sgr0_, bold_, blink_, rev_;
  std::array<Sgr, 16> setaf_, setab_;
  bool ansi_cup_ = false, ansi_cuf_ = false, ansi_cub_ = false, ansi_hpa_ = false, ansi_csr_ = false;
  bool crlf_ = false, can_scroll_ = false, lines_ = false;
  bool use_rmam_ = false, skip_corner_ = false;

  int cols_ = kCols, rows_ = kRows;
  State st_;
  std::string trial_;  // the frame drawn the other way
};

}  // namespace con
