#include "console/term_output.h"

#include <cstring>

namespace con {

namespace {

// PC colours 0-7 are black, blue, green, cyan, red, magenta, brown, grey; ANSI swaps red and blue, and
// brown (yellow) and cyan.
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
int ansi_of(int pc) {
  return kPcToAnsi[pc & 7] | (pc & 8);
}

void append_num(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(buf[--len]);
}

}  // namespace

TermOutput::TermOutput(const TermCaps& caps, const GlyphMap& glyphs) : caps_(caps), glyphs_(glyphs) {
  sgr0_ = parse_sgr(caps_.sgr0);
  bold_ = parse_sgr(caps_.bold);
  blink_ = parse_sgr(caps_.blink);
  rev_ = parse_sgr(caps_.rev);
  for (int i = 0; i < 16; ++i) {
    setaf_[i] = parse_sgr(caps_.setaf[i]);
    setab_[i] = parse_sgr(caps_.setab[i]);
  }
  ansi_cup_ = caps_.cup == "\x1b[%i%p1%d;%p2%dH";
  ansi_cuf_ = caps_.cuf == "\x1b[%p1%dC";
  ansi_cub_ = caps_.cub == "\x1b[%p1%dD";
  ansi_hpa_ = caps_.hpa == "\x1b[%i%p1%dG";
  crlf_ = caps_.cr == "\r" && caps_.cud1 == "\n";
  // A terminal that wraps at once on its last column would scroll when the corner cell is drawn.
  bool early_wrap = caps_.auto_margin && !caps_.wrap_glitch;
  use_rmam_ = early_wrap && !caps_.rmam.empty() && !caps_.smam.empty();
  skip_corner_ = early_wrap && !use_rmam_;

  for (int a = 0; a < 256; ++a) {
    Look l;
    int fg = a & 15, bg = a >> 4;
    if (caps_.colors >= 16) {
      l.fg = ansi_of(fg);
      l.bg = ansi_of(bg);
    } else if (caps_.colors >= 8) {  // bright foreground as bold, bright background as blink
      l.fg = ansi_of(fg & 7);
      l.bg = ansi_of(bg & 7);
      l.bold = (fg & 8) != 0;
      l.blink = (bg & 8) != 0;
    } else {  // no colours: bright as bold, a light background as reverse video
      l.bold = (fg & 8) != 0;
      l.rev = (bg & 7) >= 2;
    }
    look_[a] = l;
    look_key_[a] = (l.fg + 1) | (l.bg + 1) << 5 | l.bold << 10 | l.blink << 11 | l.rev << 12;
  }
}

TermOutput::Sgr TermOutput::parse_sgr(const std::string& s) {
  Sgr r;
  std::size_t at = s.rfind("\x1b[");
  if (at != std::string::npos && s.size() >= at + 3 && s.back() == 'm') {
    std::string_view p(s.data() + at + 2, s.size() - at - 3);
    if (p.find_first_not_of("0123456789;") == std::string_view::npos) {
      r.prefix = s.substr(0, at);
      r.params = p.empty() ? "0" : std::string(p);
      r.has_params = true;
      return r;
    }
  }
  r.prefix = s;
  return r;
}

// Consecutive SGR strings go out as one: ESC[0;1;37;44m rather than four sequences.
void TermOutput::emit_sgr(const Sgr* const* pieces, int n, std::string& out) {
  bool open = false;
  for (int i = 0; i < n; ++i) {
    const Sgr& p = *pieces[i];
    if (!p.prefix.empty()) {
      if (open) out.push_back('m');
      open = false;
      out += p.prefix;
    }
    if (p.has_params) {
      out += open ? ";" : "\x1b[";
      out += p.params;
      open = true;
    }
  }
  if (open) out.push_back('m');
}

void TermOutput::reset_look() {
  cur_ = Look{};
  cur_key_ = -1;
}

void TermOutput::set_look(u8 attr, std::string& out) {
  if (look_key_[attr] == cur_key_) return;
  const Look& w = look_[attr];
  const Sgr* pieces[6];
  int n = 0;
  if ((cur_.bold && !w.bold) || (cur_.blink && !w.blink) || (cur_.rev && !w.rev)) {
    pieces[n++] = &sgr0_;  // modes are switched off only by a full reset
    reset_look();
  }
  if (w.bold && !cur_.bold) pieces[n++] = &bold_;
  if (w.blink && !cur_.blink) pieces[n++] = &blink_;
  if (w.rev && !cur_.rev) pieces[n++] = &rev_;
  if (w.fg >= 0 && w.fg != cur_.fg) pieces[n++] = &setaf_[w.fg];
  if (w.bg >= 0 && w.bg != cur_.bg) pieces[n++] = &setab_[w.bg];
  emit_sgr(pieces, n, out);
  cur_ = w;
  cur_key_ = look_key_[attr];
}

void TermOutput::cup(int x, int y, std::string& out) const {
  if (ansi_cup_) {
    out += "\x1b[";
    append_num(out, y + 1);
    out.push_back(';');
    append_num(out, x + 1);
    out.push_back('H');
  } else {
    out += expand_cap(caps_.cup, y, x);
  }
}

// A one-parameter move (cuf, cub, hpa); false when the terminal has none.
bool TermOutput::param1(const std::string& cap, bool ansi, char final, int base, int n,
                        std::string& out) const {
  if (cap.empty()) return false;
  if (ansi) {
    out += "\x1b[";
    append_num(out, n + base);
    out.push_back(final);
  } else {
    out += expand_cap(cap, n);
  }
  return true;
}

// Moves the terminal's cursor to (x, y) the cheapest way: absolute, along the row, by carriage return and
// line feed, or by writing again the cells in between when they already show in the colours in force.
// `row` is row y of the screen being shown; every cell left of x in it is on the terminal already.
void TermOutput::move(int x, int y, const Cell* row, std::string& out) {
  if (cx_ == x && cy_ == y) return;
  std::string best, alt;
  cup(x, y, best);
  auto consider = [&] {
    if (!alt.empty() && alt.size() < best.size()) best.swap(alt);
    alt.clear();
  };
  if (cy_ == y) {
    if (param1(caps_.hpa, ansi_hpa_, 'G', 1, x, alt)) consider();
    if (cx_ >= 0 && cx_ < x) {
      if (param1(caps_.cuf, ansi_cuf_, 'C', 0, x - cx_, alt)) consider();
      if (row != nullptr && cur_key_ >= 0 && static_cast<std::size_t>(x - cx_) < best.size()) {
        std::size_t bytes = 0;
        bool same = true;
        for (int i = cx_; i < x && same; ++i) {
          same = look_key_[row[i].attr] == cur_key_;
          bytes += glyphs_.len[row[i].ch];
        }
        if (same && bytes < best.size()) {
          for (int i = cx_; i < x; ++i) out.append(glyphs_.bytes[row[i].ch].data(), glyphs_.len[row[i].ch]);
          cx_ = x;
          return;
        }
      }
    } else if (cx_ > x) {
      if (param1(caps_.cub, ansi_cub_, 'D', 0, cx_ - x, alt)) consider();
    }
    if (x == 0 && !caps_.cr.empty()) {
      alt = caps_.cr;
      consider();
    }
  } else if (cy_ >= 0 && y == cy_ + 1 && x == 0 && crlf_) {
    alt = "\r\n";
    consider();
  }
  out += best;
  cx_ = x;
  cy_ = y;
}

void TermOutput::put_cell(int x, int y, const Cell* row, std::string& out) {
  const Cell c = row[x];
  shown_[y * kCols + x] = c;
  if (skip_corner_ && x == kCols - 1 && y == kRows - 1 && cols_ == kCols && rows_ == kRows) return;
  move(x, y, row, out);
  set_look(c.attr, out);
  out.append(glyphs_.bytes[c.ch].data(), glyphs_.len[c.ch]);
  // On the last column the cursor waits to wrap (or stays): its column is not known until it moves.
  cx_ = x + 1 < cols_ ? x + 1 : -1;
}

void TermOutput::set_size(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  invalidate();
}

void TermOutput::invalidate() {
  full_ = true;
  cursor_ = -1;
}

void TermOutput::frame(const Screen& s, std::string& out) {
  if (full_) {
    const Sgr* reset = &sgr0_;
    emit_sgr(&reset, 1, out);
    out += caps_.clear;
    reset_look();
    cx_ = 0;
    cy_ = 0;
  }
  for (int y = 0; y < kRows; ++y) {
    const Cell* row = &s.cells[y * kCols];
    const Cell* was = &shown_[y * kCols];
    if (!full_ && std::memcmp(row, was, sizeof(Cell) * kCols) == 0) continue;
    for (int x = 0; x < kCols; ++x)
      if (full_ || !(row[x] == was[x])) put_cell(x, y, row, out);
  }
  full_ = false;

  bool visible = s.cursor_visible() && s.cur_x >= 1 && s.cur_x <= kCols && s.cur_y >= 1 && s.cur_y <= kRows;
  if (visible) {
    move(s.cur_x - 1, s.cur_y - 1, &s.cells[(s.cur_y - 1) * kCols], out);
    if (cursor_ != 1) out += caps_.cnorm;
    cursor_ = 1;
  } else {
    if (cursor_ != 0) out += caps_.civis;
    cursor_ = 0;
  }
}

void TermOutput::notice(const std::vector<std::string>& lines, std::string& out) {
  const Sgr* reset = &sgr0_;
  emit_sgr(&reset, 1, out);
  reset_look();
  out += caps_.clear;
  out += caps_.civis;
  for (int i = 0; i < static_cast<int>(lines.size()) && i < rows_; ++i) {
    cup(0, i, out);
    for (char c : lines[i])
      if (c >= 0x20 && c < 0x7F) out.push_back(c);
  }
  cx_ = cy_ = -1;
  invalidate();
  cursor_ = 0;
}

std::string TermOutput::start_bytes() const {
  std::string s = caps_.smcup;
  if (use_rmam_) s += caps_.rmam;
  return s;
}

std::string TermOutput::restore_bytes() const {
  std::string s = caps_.sgr0 + caps_.op + caps_.cnorm;
  if (use_rmam_) s += caps_.smam;
  s += caps_.rmcup.empty() ? caps_.clear : caps_.rmcup;
  return s;
}

}  // namespace con
