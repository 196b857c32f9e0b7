// The terminal renderer: what its bytes make a terminal show. A small model of an ANSI terminal plays the
// bytes back, so that every frame can be checked cell by cell against the virtual screen.
#include <gtest/gtest.h>

#include <random>

#include "base/cp866.h"
#include "console/term_output.h"

namespace {

using con::Cell;
using con::Screen;

// The PC colour order against the ANSI one: red and blue swap, and so do brown and cyan.
constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct VCell {
  std::string glyph = " ";
  int fg = -1, bg = -1;
  bool bold = false, blink = false, rev = false;
};

// Plays back what the renderer may send: cursor moves, SGR, clearing, cursor visibility, CR, LF and
// UTF-8 text. Anything else, a line feed on the last row (a scroll) or text past the right margin is an
// error, since the renderer must never cause them.
class MiniTerm {
 public:
  MiniTerm(int cols, int rows) : cols_(cols), rows_(rows), cells_(cols * rows) {}

  void feed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
      unsigned char b = s[i];
      if (b == 0x1b) {
        i = escape(s, i);
      } else if (b == '\r') {
        x_ = 0, pending_ = false, ++i;
      } else if (b == '\n') {
        if (y_ == bottom_) {
          if (top_ == 0 && bottom_ == rows_ - 1) fail("the whole screen scrolled");
          scroll(true);
        } else if (y_ == rows_ - 1) {
          fail("line feed on the last row");
        } else {
          ++y_;
        }
        pending_ = false, ++i;
      } else if (b == 0x0f) {  // shift-in, part of some sgr0 strings
        ++i;
      } else if (b < 0x20 || b == 0x7f) {
        fail("control byte " + std::to_string(b));
        ++i;
      } else {
        std::size_t start = i;
        char32_t u = con::next_utf8(s, i);
        if (u == 0xFFFD) fail("broken UTF-8");
        print(std::string(s.substr(start, i - start)));
      }
    }
  }

  const VCell& at(int x, int y) const { return cells_[y * cols_ + x]; }
  int x() const { return x_; }
  int y() const { return y_; }
  bool cursor_visible() const { return visible_; }
  int printed() const { return printed_; }
  int scrolls() const { return scrolls_; }
  bool full_region() const { return top_ == 0 && bottom_ == rows_ - 1; }
  const std::string& error() const { return error_; }

 private:
  void fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }
  void print(const std::string& g) {
    if (pending_) fail("text past the right margin");
    VCell& c = cells_[y_ * cols_ + x_];
    c = pen_;
    c.glyph = g;
    ++printed_;
    if (x_ == cols_ - 1) {
      pending_ = true;
    } else {
      ++x_;
    }
  }
  std::size_t escape(std::string_view s, std::size_t i) {
    if (i + 1 >= s.size()) {
      fail("lone ESC");
      return s.size();
    }
    char k = s[i + 1];
    if (k == 'M') {  // reverse index
      if (y_ == top_) {
        scroll(false);
      } else if (y_ > 0) {
        --y_;
      }
      pending_ = false;
      return i + 2;
    }
    if (k == '(') return i + 3;              // character set designation
    if (k == '=' || k == '>') return i + 2;  // keypad modes
    if (k != '[') {
      fail("unknown escape");
      return i + 2;
    }
    std::size_t j = i + 2;
    bool priv = j < s.size() && s[j] == '?';
    if (priv) ++j;
    std::vector<int> p;
    int cur = -1;
    while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) {
      if (s[j] == ';') {
        p.push_back(cur);
        cur = -1;
      } else {
        cur = (cur < 0 ? 0 : cur * 10) + (s[j] - '0');
      }
      ++j;
    }
    p.push_back(cur);
    if (j >= s.size()) {
      fail("unfinished sequence");
      return j;
    }
    char f = s[j];
    auto arg = [&](std::size_t n, int def) { return n < p.size() && p[n] >= 0 ? p[n] : def; };
    if (priv) {
      if (f == 'h' || f == 'l') {
        for (int v : p)
          if (v == 25) visible_ = f == 'h';
      }
      return j + 1;  // other private modes (cursor blink and shape, alternate screen) change no cell
    }
    switch (f) {
      case 'H':
        y_ = arg(0, 1) - 1, x_ = arg(1, 1) - 1;
        break;
      case 'G':
        x_ = arg(0, 1) - 1;
        break;
      case 'C':
        x_ += arg(0, 1);
        break;
      case 'D':
        x_ -= arg(0, 1);
        break;
      case 'J':
        if (arg(0, 0) == 0 && (x_ != 0 || y_ != 0)) fail("partial clear");
        for (VCell& c : cells_) c = VCell{};
        break;
      case 'm':
        for (std::size_t n = 0; n < p.size(); ++n) sgr(p[n] < 0 ? 0 : p[n]);
        break;
      case 'L':  // insert a line: the rows from the cursor's down to the region's foot move down
      case 'M':  // delete a line: the rows below the cursor's move up
        if (y_ < top_ || y_ > bottom_) fail("line insert or delete outside the region");
        for (int n = 0; n < arg(0, 1); ++n) shift_lines(y_, f == 'M');
        x_ = 0;
        ++scrolls_;
        break;
      case 'r':
        top_ = arg(0, 1) - 1, bottom_ = arg(1, rows_) - 1;
        if (top_ >= bottom_ || bottom_ >= rows_) fail("bad scroll region");
        x_ = y_ = 0;
        break;
      default:
        fail(std::string("unknown sequence ") + f);
    }
    if (x_ < 0 || x_ >= cols_ || y_ < 0 || y_ >= rows_) fail("cursor off the screen");
    pending_ = false;
    return j + 1;
  }
  // Rows from..bottom of the region move up one (the foot comes in blank) or down one (`from` does).
  void shift_lines(int from, bool up) {
    if (up) {
      for (int r = from; r < bottom_; ++r) std::copy_n(&cells_[(r + 1) * cols_], cols_, &cells_[r * cols_]);
      std::fill_n(&cells_[bottom_ * cols_], cols_, VCell{});
    } else {
      for (int r = bottom_; r > from; --r) std::copy_n(&cells_[(r - 1) * cols_], cols_, &cells_[r * cols_]);
      std::fill_n(&cells_[from * cols_], cols_, VCell{});
    }
  }
  void scroll(bool up) {
    shift_lines(top_, up);
    ++scrolls_;
  }
  void sgr(int v) {
    if (v == 0) {
      pen_ = VCell{};
    } else if (v == 1) {
      pen_.bold = true;
    } else if (v == 5) {
      pen_.blink = true;
    } else if (v == 7) {
      pen_.rev = true;
    } else if (v >= 30 && v <= 37) {
      pen_.fg = v - 30;
    } else if (v >= 40 && v <= 47) {
      pen_.bg = v - 40;
    } else if (v >= 90 && v <= 97) {
      pen_.fg = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      pen_.bg = v - 100 + 8;
    } else if (v == 39) {
      pen_.fg = -1;
    } else if (v == 49) {
      pen_.bg = -1;
    } else {
      fail("unknown SGR " + std::to_string(v));
    }
  }

  int cols_, rows_;
  std::vector<VCell> cells_;
  VCell pen_;
  int x_ = 0, y_ = 0;
  bool pending_ = false, visible_ = true;
  int printed_ = 0, scrolls_ = 0;
  int top_ = 0, bottom_ = rows_ - 1;
  std::string error_;
};

con::TermCaps caps_of(const char* term) {
  con::TermCaps caps;
  std::string error;
  EXPECT_TRUE(con::load_term_caps(term, -1, &caps, &error)) << term << ": " << error;
  return caps;
}

Screen blank_screen() {
  Screen s{};
  s.cells.fill(Cell{' ', 0x07});
  s.cur_x = s.cur_y = 1;
  s.cursor_start = 6;
  s.cursor_end = 7;
  return s;
}

// The difference between what the model terminal shows and the screen, or empty.
std::string differs(const MiniTerm& t, const Screen& s, int colors) {
  if (!t.error().empty()) return "terminal: " + t.error();
  if (!t.full_region()) return "the scroll region was left set";
  for (int y = 0; y < con::kRows; ++y)
    for (int x = 0; x < con::kCols; ++x) {
      const Cell c = s.cells[y * con::kCols + x];
      const VCell& v = t.at(x, y);
      int fg = c.attr & 15, bg = c.attr >> 4;
      VCell want;
      want.glyph = std::string(con::cp866_glyph_utf8(c.ch));
      if (colors >= 16) {
        want.fg = kAnsiOfPc[fg], want.bg = kAnsiOfPc[bg];
      } else if (colors == 8) {
        want.fg = kAnsiOfPc[fg & 7], want.bg = kAnsiOfPc[bg & 7];
        want.bold = fg & 8, want.blink = bg & 8;
      } else {
        want.bold = fg & 8, want.rev = (bg & 7) >= 2;
      }
      if (v.glyph != want.glyph || v.fg != want.fg || v.bg != want.bg || v.bold != want.bold ||
          v.blink != want.blink || v.rev != want.rev)
        return "cell (" + std::to_string(x + 1) + "," + std::to_string(y + 1) + ") shows '" + v.glyph +
               "' fg " + std::to_string(v.fg) + " bg " + std::to_string(v.bg) + (v.bold ? " bold" : "") +
               (v.blink ? " blink" : "") + (v.rev ? " rev" : "") + ", want '" + want.glyph + "' attr " +
               std::to_string(c.attr);
    }
  if (s.cursor_visible() && t.cursor_visible() != true) return "cursor hidden";
  if (s.cursor_visible() && (t.x() != s.cur_x - 1 || t.y() != s.cur_y - 1))
    return "cursor at (" + std::to_string(t.x() + 1) + "," + std::to_string(t.y() + 1) + ")";
  return {};
}

struct TermCase {
  const char* term;
  int colors;
  int cols;
  friend std::ostream& operator<<(std::ostream& o, const TermCase& c) {
    return o << c.term << " at " << c.cols << " columns";
  }
};

class Renderer : public ::testing::TestWithParam<TermCase> {};

// Random edits of the kinds the program makes (single cells, recoloured runs as the menu highlight,
// filled boxes, rows moved up as the log scrolls, cursor moves and switches), each frame checked whole.
TEST_P(Renderer, EveryFrameLeavesTheTerminalShowingTheScreen) {
  const TermCase tc = GetParam();
  con::TermCaps caps = caps_of(tc.term);
  ASSERT_EQ(caps.colors >= 16 ? 16 : caps.colors, tc.colors);
  con::TermOutput out(caps, con::utf8_charset().glyphs);
  out.set_size(tc.cols, 25);
  MiniTerm t(tc.cols, 25);
  Screen s = blank_screen();
  std::mt19937 rng(1234);
  auto r = [&](int n) { return static_cast<int>(rng() % n); };
  for (int frame = 0; frame < 300; ++frame) {
    int edits = 1 + r(6);
    for (int e = 0; e < edits; ++e) {
      int x = r(80), y = r(25);
      switch (r(6)) {
        case 0:
          s.cells[y * 80 + x] = Cell{static_cast<con::u8>(r(256)), static_cast<con::u8>(r(256))};
          break;
        case 1: {  // a recoloured run
          con::u8 a = static_cast<con::u8>(r(256));
          for (int i = x; i < std::min(80, x + 1 + r(20)); ++i) s.cells[y * 80 + i].attr = a;
          break;
        }
        case 2: {  // a filled box
          Cell c{static_cast<con::u8>(r(256)), static_cast<con::u8>(r(256))};
          for (int yy = y; yy < std::min(25, y + r(6)); ++yy)
            for (int xx = x; xx < std::min(80, x + r(30)); ++xx) s.cells[yy * 80 + xx] = c;
          break;
        }
        case 3:  // rows move up one, as the log when a line comes, or down one
          if (r(2)) {
            for (int yy = y / 3; yy < 17; ++yy)
              for (int xx = 0; xx < 80; ++xx) s.cells[yy * 80 + xx] = s.cells[(yy + 1) * 80 + xx];
          } else {
            for (int yy = 20; yy > y / 3; --yy)
              for (int xx = 0; xx < 80; ++xx) s.cells[yy * 80 + xx] = s.cells[(yy - 1) * 80 + xx];
          }
          break;
        case 4:
          s.cur_x = static_cast<con::u8>(x + 1), s.cur_y = static_cast<con::u8>(y + 1);
          break;
        case 5:
          s.cursor_start = r(2) ? 6 : 0x20;
          break;
      }
    }
    if (frame % 97 == 96) out.invalidate();  // as after a resize: everything again
    std::string bytes;
    out.frame(s, bytes);
    t.feed(bytes);
    std::string d = differs(t, s, tc.colors);
    ASSERT_TRUE(d.empty()) << tc.term << " frame " << frame << ": " << d;
  }
  if (!caps.csr.empty()) {
    EXPECT_GT(t.scrolls(), 0) << "moved rows were scrolled at least once";
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, Renderer,
                         ::testing::Values(TermCase{"xterm-256color", 16, 80}, TermCase{"xterm", 8, 80},
                                           TermCase{"linux", 8, 80}, TermCase{"vt100", 0, 80},
                                           TermCase{"xterm-256color", 16, 100}),
                         [](const auto& info) {
                           std::string n = info.param.term;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n + "_" + std::to_string(info.param.cols);
                         });

TEST(RendererBytes, OnlyChangedCellsAreSent) {
  con::TermOutput out(caps_of("xterm-256color"), con::utf8_charset().glyphs);
  MiniTerm t(80, 25);
  Screen s = blank_screen();
  std::string bytes;
  out.frame(s, bytes);
  t.feed(bytes);
  EXPECT_EQ(t.printed(), 2000) << "the first frame draws every cell";

  bytes.clear();
  out.frame(s, bytes);
  EXPECT_EQ(bytes, "") << "nothing changed, nothing sent";

  s.at(40, 12) = Cell{0x84, 0x1E};  // Д, yellow on blue
  s.at(10, 3).attr = 0x3F;          // recoloured only
  int before = t.printed();
  bytes.clear();
  out.frame(s, bytes);
  t.feed(bytes);
  EXPECT_EQ(t.printed() - before, 2);
  EXPECT_TRUE(differs(t, s, 16).empty()) << differs(t, s, 16);
}

TEST(RendererBytes, RowsThatMoveByOneLineAreScrolledRatherThanRedrawn) {
  con::TermOutput out(caps_of("xterm-256color"), con::utf8_charset().glyphs);
  MiniTerm t(80, 25);
  Screen s = blank_screen();
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x)
      s.cells[y * 80 + x] = Cell{static_cast<con::u8>('A' + (x * 7 + y * 3) % 26), 0x1E};
  std::string bytes;
  out.frame(s, bytes);
  t.feed(bytes);
  for (bool up : {true, false}) {
    if (up) {
      for (int y = 7; y < 21; ++y) std::copy_n(&s.cells[(y + 1) * 80], 80, &s.cells[y * 80]);
      std::fill_n(&s.cells[21 * 80], 80, Cell{'z', 0x1E});
    } else {
      for (int y = 21; y > 7; --y) std::copy_n(&s.cells[(y - 1) * 80], 80, &s.cells[y * 80]);
      std::fill_n(&s.cells[7 * 80], 80, Cell{'y', 0x1E});
    }
    int scrolls = t.scrolls(), printed = t.printed();
    bytes.clear();
    out.frame(s, bytes);
    t.feed(bytes);
    EXPECT_TRUE(differs(t, s, 16).empty()) << differs(t, s, 16);
    EXPECT_GE(t.scrolls() - scrolls, 1) << (up ? "up" : "down");
    EXPECT_EQ(t.printed() - printed, 80) << "only the row that came in is drawn";
  }
}

TEST(RendererBytes, NoCodeReachesTheTerminalAsAControlCharacter) {
  con::TermOutput out(caps_of("xterm-256color"), con::utf8_charset().glyphs);
  Screen s = blank_screen();
  for (int i = 0; i < 256; ++i) s.cells[i] = Cell{static_cast<con::u8>(i), 0x1F};
  s.cursor_start = 0x20;
  std::string bytes;
  out.frame(s, bytes);
  MiniTerm t(80, 25);
  t.feed(bytes);  // fails on any control byte outside a sequence
  EXPECT_TRUE(differs(t, s, 16).empty()) << differs(t, s, 16);
  EXPECT_EQ(t.at(1, 0).glyph, "☺");
  EXPECT_EQ(t.at(27, 0).glyph, "←");
  EXPECT_EQ(t.at(0x7F % 80, 0x7F / 80).glyph, "⌂");
  EXPECT_EQ(t.at(0, 0).glyph, " ");  // code 0 is a blank
}

TEST(RendererBytes, EightColourTerminalDropsBoldAndBlinkWhenTheColourIsNoLongerBright) {
  con::TermOutput out(caps_of("xterm"), con::utf8_charset().glyphs);
  MiniTerm t(80, 25);
  Screen s = blank_screen();
  s.at(1, 1) = Cell{'A', 0xFE};  // yellow on white: bold and blink
  s.at(2, 1) = Cell{'B', 0x17};  // grey on blue: neither
  s.at(3, 1) = Cell{'C', 0x1E};  // yellow on blue: bold only
  std::string bytes;
  out.frame(s, bytes);
  t.feed(bytes);
  EXPECT_TRUE(differs(t, s, 8).empty()) << differs(t, s, 8);
  EXPECT_TRUE(t.at(0, 0).bold && t.at(0, 0).blink);
  EXPECT_FALSE(t.at(1, 0).bold || t.at(1, 0).blink);
  EXPECT_TRUE(t.at(2, 0).bold && !t.at(2, 0).blink);
}

TEST(RendererBytes, TakingAndPuttingBackUseTheAlternateScreenOrClearWhereThereIsNone) {
  con::TermOutput x(caps_of("xterm-256color"), con::utf8_charset().glyphs);
  EXPECT_EQ(x.start_bytes(), "\x1b[?1049h\x1b[22;0;0t");
  std::string r = x.restore_bytes();
  EXPECT_NE(r.find("\x1b[?25h"), std::string::npos) << "cursor shown";
  EXPECT_EQ(r.rfind("\x1b[?1049l"), r.find("\x1b[?1049l")) << "alternate screen left once";
  EXPECT_NE(r.find("\x1b[?1049l"), std::string::npos);
  con::TermOutput l(caps_of("linux"), con::utf8_charset().glyphs);
  std::string lr = l.restore_bytes();
  EXPECT_NE(lr.find("\x1b[H\x1b[J"), std::string::npos) << "no alternate screen: the screen is cleared";
  EXPECT_NE(lr.find("\x1b[?25h"), std::string::npos);
}

TEST(RendererNotice, ClearsAndWritesPlainTextThenRepaintsEverythingAfterwards) {
  con::TermOutput out(caps_of("xterm-256color"), con::utf8_charset().glyphs);
  out.set_size(60, 20);
  std::string bytes;
  out.notice({"The terminal is too small \x1b[31m", "second"}, bytes);
  MiniTerm t(60, 20);
  t.feed(bytes);
  EXPECT_EQ(t.error(), "");
  EXPECT_EQ(t.at(4, 0).glyph, "t");
  EXPECT_EQ(t.at(0, 1).glyph, "s");
  EXPECT_FALSE(t.cursor_visible());
  EXPECT_EQ(bytes.find("\x1b[31m"), std::string::npos) << "no control bytes from the text";

  out.set_size(80, 25);
  Screen s = blank_screen();
  bytes.clear();
  out.frame(s, bytes);
  MiniTerm u(80, 25);
  u.feed(bytes);
  EXPECT_EQ(u.printed(), 2000);
}

TEST(Charset, EightBitSetsGetTheirBytesAndAsciiStandInsForWhatTheyLack) {
  // Latin-1 as the 8-bit set: it has the degree sign and no-break space, but no Cyrillic and no frames.
  con::Charset cs = con::eight_bit_charset([](char32_t u) { return u < 256 ? static_cast<int>(u) : -1; },
                                           [](con::u8 b) { return static_cast<long>(b); });
  auto glyph = [&](int b) { return std::string(cs.glyphs.bytes[b].data(), cs.glyphs.len[b]); };
  EXPECT_FALSE(cs.utf8);
  EXPECT_EQ(glyph('A'), "A");
  EXPECT_EQ(glyph(0xF8), "\xb0");  // °
  EXPECT_EQ(glyph(0xC4), "-");
  EXPECT_EQ(glyph(0xB3), "|");
  EXPECT_EQ(glyph(0xDA), "+");
  EXPECT_EQ(glyph(0xB0), "#");
  EXPECT_EQ(glyph(0x84), "?");  // Д
  EXPECT_EQ(glyph(0x01), "?");  // ☺: never the control byte itself
  EXPECT_EQ(cs.input[0xB0 - 0x80], 0xF8);
  EXPECT_EQ(cs.input[0xC4 - 0x80], -1);  // Ä: not in CP866
}

TEST(Charset, CAndPosixLocalesDrawUtf8AndLeaveTheProcessLocaleAlone) {
  for (const char* loc : {"C", "POSIX", "C.UTF-8"}) {
    setenv("LC_ALL", loc, 1);
    con::Charset cs = con::terminal_charset();
    EXPECT_TRUE(cs.utf8) << loc;
    EXPECT_EQ(std::string(cs.glyphs.bytes[0xB0].data(), cs.glyphs.len[0xB0]), "░") << loc;
    EXPECT_STREQ(setlocale(LC_CTYPE, nullptr), "C") << "character classes stay plain ASCII";
  }
  unsetenv("LC_ALL");
}

}  // namespace
