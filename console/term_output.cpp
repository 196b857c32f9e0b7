#include "console/term_output.h"

#include <algorithm>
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
  // The ECMA-48 forms that xterm, the Linux console and nearly every terminal in use have: written directly
  // rather than through terminfo's parameter machine, which is slow for the many moves of a frame.
  ansi_cup_ = caps_.cup == "\x1b[%i%p1%d;%p2%dH";
  ansi_cuf_ = caps_.cuf == "\x1b[%p1%dC";
  ansi_cub_ = caps_.cub == "\x1b[%p1%dD";
  ansi_hpa_ = caps_.hpa == "\x1b[%i%p1%dG";
  ansi_csr_ = caps_.csr == "\x1b[%i%p1%d;%p2%dr";
  crlf_ = caps_.cr == "\r" && caps_.cud1 == "\n";
  lines_ = !caps_.il1.empty() && !caps_.dl1.empty();
  can_scroll_ = lines_ || (!caps_.csr.empty() && !caps_.ind.empty() && !caps_.ri.empty());
  // A terminal with automatic margins but without the VT100's delayed wrap (terminfo's am without xenl: the
  // FreeBSD console, cons25, the Sun console, the generic ansi entry) wraps at once on its last column and
  // would scroll when the corner cell is drawn: its margins are switched off where it can (rmam), else the
  // corner cell is never drawn. xterm, the Linux console and the VT100 wait to wrap (xenl).
  bool early_wrap = caps_.auto_margin && !caps_.wrap_glitch;
  use_rmam_ = early_wrap && !caps_.rmam.empty() && !caps_.smam.empty();
  skip_corner_ = early_wrap && !use_rmam_;

  for (int a = 0; a < 256; ++a) {
    Look l;
    int fg = a & 15, bg = a >> 4;
    if (caps_.colors >= 16) {
      l.fg = ansi_of(fg);
      l.bg = ansi_of(bg);
    } else if (caps_.colors >= 8) {
      // Bright foreground as bold, bright background as blink: the Linux console's SGR has no bright
      // background (console_codes(4)), and on a VGA text screen it shows bold and blink as the bright
      // colours, as its linux-16color terminfo entry counts on.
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

// Takes any string, its padding already removed; one without a trailing SGR is all prefix.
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
  st_.look = Look{};
  st_.look_key = -1;
}

void TermOutput::set_look(u8 attr, std::string& out) {
  if (look_key_[attr] == st_.look_key) return;
  const Look& w = look_[attr];
  const Sgr* pieces[6];
  int n = 0;
  if ((st_.look.bold && !w.bold) || (st_.look.blink && !w.blink) || (st_.look.rev && !w.rev)) {
    // terminfo has no string that ends bold or blink alone (ECMA-48's SGR 22 and 25 are not in every
    // terminal): modes are switched off by a full reset.
    pieces[n++] = &sgr0_;
    reset_look();
  }
  if (w.bold && !st_.look.bold) pieces[n++] = &bold_;
  if (w.blink && !st_.look.blink) pieces[n++] = &blink_;
  if (w.rev && !st_.look.rev) pieces[n++] = &rev_;
  if (w.fg >= 0 && w.fg != st_.look.fg) pieces[n++] = &setaf_[w.fg];
  if (w.bg >= 0 && w.bg != st_.look.bg) pieces[n++] = &setab_[w.bg];
  emit_sgr(pieces, n, out);
  st_.look = w;
  st_.look_key = look_key_[attr];
}

void TermOutput::cup(int x, int y, std::string& out) const {
  if (ansi_cup_) {  // ECMA-48: a column left out is column 1
    out += "\x1b[";
    append_num(out, y + 1);
    if (x > 0) {
      out.push_back(';');
      append_num(out, x + 1);
    }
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
  if (st_.cx == x && st_.cy == y) return;
  std::string best, alt;
  cup(x, y, best);
  auto consider = [&] {
    if (!alt.empty() && alt.size() < best.size()) best.swap(alt);
    alt.clear();
  };
  if (st_.cy == y) {
    if (param1(caps_.hpa, ansi_hpa_, 'G', 1, x, alt)) consider();
    if (st_.cx >= 0 && st_.cx < x) {
      if (param1(caps_.cuf, ansi_cuf_, 'C', 0, x - st_.cx, alt)) consider();
      if (row != nullptr && st_.look_key >= 0 && static_cast<std::size_t>(x - st_.cx) < best.size()) {
        std::size_t bytes = 0;
        bool same = true;
        for (int i = st_.cx; i < x && same; ++i) {
          same = look_key_[row[i].attr] == st_.look_key;
          bytes += glyphs_.len[row[i].ch];
        }
        if (same && bytes < best.size()) {
          for (int i = st_.cx; i < x; ++i)
            out.append(glyphs_.bytes[row[i].ch].data(), glyphs_.len[row[i].ch]);
          st_.cx = x;
          return;
        }
      }
    } else if (st_.cx > x) {
      if (param1(caps_.cub, ansi_cub_, 'D', 0, st_.cx - x, alt)) consider();
    }
    if (x == 0 && !caps_.cr.empty()) {
      alt = caps_.cr;
      consider();
    }
  } else if (st_.cy >= 0 && y == st_.cy + 1 && crlf_) {
    alt = "\r\n";
    if (x == 0 || param1(caps_.cuf, ansi_cuf_, 'C', 0, x, alt)) consider();
    alt.clear();
  }
  out += best;
  st_.cx = x;
  st_.cy = y;
}

void TermOutput::put_cell(int x, int y, const Cell* row, std::string& out) {
  const Cell c = row[x];
  st_.shown[y * kCols + x] = c;
  if (skip_corner_ && x == kCols - 1 && y == kRows - 1 && cols_ == kCols && rows_ == kRows) return;
  move(x, y, row, out);
  set_look(c.attr, out);
  out.append(glyphs_.bytes[c.ch].data(), glyphs_.len[c.ch]);
  // On the last column the cursor waits to wrap (or stays): its column is not known until it moves.
  st_.cx = x + 1 < cols_ ? x + 1 : -1;
}

void TermOutput::set_size(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
  invalidate();
}

void TermOutput::invalidate() {
  st_.full = true;
  st_.cursor = -1;
}

void TermOutput::csr(int top, int bottom, std::string& out) const {
  if (ansi_csr_) {
    out += "\x1b[";
    append_num(out, top + 1);
    out.push_back(';');
    append_num(out, bottom + 1);
    out.push_back('r');
  } else {
    out += expand_cap(caps_.csr, top, bottom);
  }
}

// The longest run of rows that the terminal could get right by scrolling rows top..bottom one line: up
// when each row shows what the row below it shows now, down when it shows what the row above shows.
// Precondition: the terminal's contents are known (no full repaint is due).
TermOutput::Band TermOutput::find_band(const Screen& s, bool up) const {
  constexpr std::size_t kRowBytes = sizeof(Cell) * kCols;
  auto same = [&](int r, int from) {
    return !st_.dirty[from] && std::memcmp(&s.cells[r * kCols], &st_.shown[from * kCols], kRowBytes) == 0;
  };
  Band best;
  best.up = up;
  int r = 0;
  while (r < kRows) {
    int start = r, saved = 0;
    for (; r < kRows; ++r) {
      int from = up ? r + 1 : r - 1;
      if (from < 0 || from >= kRows || !same(r, from)) break;
      if (st_.dirty[r] || !same(r, r)) ++saved;
    }
    if (saved > best.saved) {
      best.saved = saved;
      best.top = up ? start : start - 1;  // rows start..r-1 moved; the region takes in the row that comes in
      best.bottom = up ? r : r - 1;
    }
    if (r == start) ++r;
  }
  return best;
}

// Scrolls rows b.top..b.bottom one line; the row that comes in is unknown and drawn whole. Deleting a line
// at one end of the band and inserting one at the other moves the band alone: the rows below it go back
// where they were, and the blank that the deletion pulls in at the terminal's foot is pushed out again.
void TermOutput::scroll(const Band& b, std::string& out) {
  int in = b.up ? b.bottom : b.top;
  if (lines_) {
    cup(0, b.up ? b.top : b.bottom, out);
    out += caps_.dl1;
    cup(0, in, out);
    out += caps_.il1;
    st_.cx = 0;
    st_.cy = in;
  } else {
    csr(b.top, b.bottom, out);
    cup(0, in, out);
    out += b.up ? caps_.ind : caps_.ri;
    csr(0, rows_ - 1, out);
    // Setting the region puts the cursor home on the VT100 (its User Guide, DECSTBM) and the terminals that
    // follow it; not every terminal does, so the cursor is taken as unknown rather than relied on.
    st_.cx = st_.cy = -1;
  }
  if (b.up) {
    for (int r = b.top; r < b.bottom; ++r) {
      std::copy_n(&st_.shown[(r + 1) * kCols], kCols, &st_.shown[r * kCols]);
      st_.dirty[r] = st_.dirty[r + 1];
    }
  } else {
    for (int r = b.bottom; r > b.top; --r) {
      std::copy_n(&st_.shown[(r - 1) * kCols], kCols, &st_.shown[r * kCols]);
      st_.dirty[r] = st_.dirty[r - 1];
    }
  }
  st_.dirty[in] = true;
}

void TermOutput::draw_rows(const Screen& s, int from, int to, std::string& out) {
  for (int y = from; y <= to; ++y) {
    const Cell* row = &s.cells[y * kCols];
    const Cell* was = &st_.shown[y * kCols];
    bool whole = st_.full || st_.dirty[y];
    if (!whole && std::memcmp(row, was, sizeof(Cell) * kCols) == 0) continue;
    for (int x = 0; x < kCols; ++x)
      if (whole || !(row[x] == was[x])) put_cell(x, y, row, out);
    st_.dirty[y] = false;
  }
}

void TermOutput::draw_cursor(const Screen& s, std::string& out) {
  bool visible = s.cursor_visible() && s.cur_x >= 1 && s.cur_x <= kCols && s.cur_y >= 1 && s.cur_y <= kRows;
  if (visible) {
    move(s.cur_x - 1, s.cur_y - 1, &s.cells[(s.cur_y - 1) * kCols], out);
    if (st_.cursor != 1) out += caps_.cnorm;
    st_.cursor = 1;
  } else {
    if (st_.cursor != 0) out += caps_.civis;
    st_.cursor = 0;
  }
}

void TermOutput::draw(const Screen& s, std::string& out) {
  if (st_.full) {
    const Sgr* reset = &sgr0_;
    emit_sgr(&reset, 1, out);
    out += caps_.clear;
    reset_look();
    st_.cx = 0;
    st_.cy = 0;
  }
  draw_rows(s, 0, kRows - 1, out);
  st_.full = false;
  draw_cursor(s, out);
}

// When rows moved by one line (the log editor's lines as a new one comes), scrolling them on the terminal
// may cost fewer bytes than drawing what changed in each; the frame is drawn both ways and the shorter
// one sent. The scrolled way draws the rows around the band first, in the colours left from before.
void TermOutput::frame(const Screen& s, std::string& out) {
  if (!st_.full && can_scroll_) {
    Band up = find_band(s, true), down = find_band(s, false);
    const Band& b = up.saved >= down.saved ? up : down;
    if (b.saved >= 2) {
      State before = st_;
      std::size_t start = out.size();
      draw(s, out);
      State plain = st_;
      st_ = before;
      trial_.clear();
      draw_rows(s, 0, b.top - 1, trial_);
      draw_rows(s, b.bottom + 1, kRows - 1, trial_);
      scroll(b, trial_);
      draw_rows(s, b.top, b.bottom, trial_);
      draw_cursor(s, trial_);
      if (trial_.size() < out.size() - start) {
        out.resize(start);
        out += trial_;
      } else {
        st_ = plain;
      }
      return;
    }
  }
  draw(s, out);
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
  st_.cx = st_.cy = -1;
  invalidate();
  st_.cursor = 0;
}

std::string TermOutput::start_bytes() const {
  std::string s = caps_.smcup;
  if (use_rmam_) s += caps_.rmam;
  return s;
}

// The Linux console has no alternate screen (console_codes(4) lists none, its terminfo entry no smcup): the
// screen is cleared instead.
std::string TermOutput::restore_bytes() const {
  std::string s = caps_.sgr0 + caps_.op + caps_.cnorm;
  if (use_rmam_) s += caps_.smam;
  s += caps_.rmcup.empty() ? caps_.clear : caps_.rmcup;
  return s;
}

}  // namespace con
