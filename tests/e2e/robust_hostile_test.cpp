// A log file whose lines, records and entry strings hold escape sequences, C1 control bytes (0x80-0x9F),
// NUL, a lone CR, 0x1A and bytes above 127, loaded and shown in a real pseudo-terminal: every byte reaches
// the screen as its CP866 glyph, the terminal's cursor and modes stay the program's (no title, no clear, no
// colour or charset change, the alternate screen kept), and nothing after the 0x1A is read.
#include <string>
#include <vector>

#include "base/cp866.h"
#include "logbook/log.h"
#include "logbook/scramble_key.h"
#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

// The code a terminal cell must show for a byte of program data.
int shown(unsigned char b) {
  return con::unicode_to_cp866(con::kCp866ToUnicode[b]);
}

class Hostile : public robust::ProgramInDir {
 protected:
  Hostile() : ProgramInDir("logbook-hostile") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ProgramInDir::SetUp());
    using std::string;
    // Member 1 still passes the entry check: a long enough name and a date with its dots.
    log_.set_field(0, 0,
                   string("IVANOV \x1b]2;PWNED\x1b\\\x9b"
                          "2J\x1b[41m\0\x1b[2J hidden",
                          33));
    log_.set_field(0, 95,
                   "\x1b"
                   "c\x1b[?1049l\x80\x9f\x1b[?25l");    // QTH: reset, leave the alternate screen
    log_.set_field(0, 145, "\x0e\x0f\x1b(0q");          // rank: shift out, line drawing set
    log_.set_field(0, 155, "\xff\xfe\x90\x91\x1b[6n");  // own call sign: a cursor report asked
    log_.call = con::cp866("Позывной      - RK3A").c_str() + string("\x1b]0;EVIL\x1b\\\x9c");
    log_.rezult = con::cp866("Заявлено очков - 100").c_str() + string("\x1b[5m\x9b");
    log_.position = con::cp866("Номер позиции   - 5").c_str() + string("\x1b[8m");
    log_.lines = {
        string("0\x1b[ 2J\x1b"
               "c \x9b"
               "31m \x1b]2;PW NED\x07\x1b\\",
               27),
        string("\x80\x9f\x85 \x1b[?1 049l \x1b[0m\xff\xfe \xb0\xdb\x0e\x0f\x1b(",
               27),                                 // scrambled in the file
        string("003 1201 UA3A 599003 001003", 27),  // a lone CR inside it in the file
        string("004 1202 \0BC 599004 001004", 27),  // a NUL in its call sign
    };
    file_ = log_.bytes();
    // Lines 3 and 4 scrambled in the file as the program writes them: they read as their own, so that the
    // file is not taken for one of another key.
    for (const char* start : {"003 1201", "004 1202"}) {
      std::size_t line = file_.find(start);
      ASSERT_NE(line, std::string::npos);
      for (int k = 0; k < 8; ++k)
        file_[line + k] = static_cast<char>(file_[line + k] ^ logbook::kBuiltinKey[k]);
    }
    std::size_t at = file_.find("UA3A 599003");
    ASSERT_NE(at, std::string::npos);
    file_.insert(at + 2, "\r");
    file_ +=
        "\x1a"
        "005 1203 \x1b[2J 599005 001005\r\n";  // past the end of the data
    robust::write_file(dir_ + "/RK3A.log", file_);
    s_ = start_in_dir();
    ASSERT_TRUE(s_);
  }

  // Cells from (x, y) show the bytes as glyphs in these colours; empty when they do, else the first
  // difference.
  std::string cells(int x, int y, const std::string& bytes, int fg, int bg) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      Cell c = s_->screen().cell(x + static_cast<int>(i), y);
      int want = shown(static_cast<unsigned char>(bytes[i]));
      if (c.code != want || c.fg != fg || c.bg != bg)
        return "(" + std::to_string(x + i) + "," + std::to_string(y) + ") shows code " +
               std::to_string(c.code) + " in " + std::to_string(c.fg) + " on " + std::to_string(c.bg) +
               ", not " + std::to_string(want) + " in " + std::to_string(fg) + " on " + std::to_string(bg);
    }
    return {};
  }
  ::testing::AssertionResult shows_cells(int x, int y, const std::string& bytes, int fg, int bg) {
    std::string why;
    if (s_->wait_until([&] { return (why = cells(x, y, bytes, fg, bg)).empty(); }, 2000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
  }
  // The terminal is still the program's: alternate screen, no sequence from the data acted on.
  void terminal_untouched() {
    EXPECT_TRUE(s_->screen().altscreen()) << "the alternate screen was left";
    EXPECT_EQ(s_->output().find("\x1b]"), std::string::npos)
        << "an operating system command (a title) was sent";
    for (const char* seq : {"\x1b"
                            "c",
                            "\x1b[2J\x1b"
                            "c",
                            "\x1b[6n", "\x1b(0", "\x1b[5m", "\x1b[8m", "\x1b[41m"})
      EXPECT_EQ(s_->output().find(seq), std::string::npos) << "the data's sequence reached the terminal";
  }

  robust::LogFile log_;
  std::string file_;
  Session* s_ = nullptr;
};

TEST_F(Hostile, LinesAndCallSignShowAsTheirGlyphsInTheEditor) {
  ASSERT_TRUE(robust::open_editor(*s_));
  // The four lines, the last one in the input row; nothing after the 0x1A.
  for (int i = 0; i < 4; ++i) {
    const int row = 20 + i;
    const bool input = i == 3;
    const int fg = input ? 15 : 14, bg = input ? 3 : 1;
    for (int j = 0; j < 5; ++j)
      EXPECT_TRUE(shows_cells(20 + logbook::win[j], row,
                              log_.lines[i].substr(logbook::txt[j], logbook::wid[j] + 1), fg, bg))
          << "line " << i + 1 << ", column " << j;
    // Between the columns the row keeps its own colour: nothing from the data is left behind.
    for (int gap : {25, 31, 38, 49})
      EXPECT_TRUE(shows_cells(gap, row,
                              std::string(gap == 38                ? 5
                                          : gap == 31 || gap == 49 ? 3
                                                                   : 2,
                                          ' '),
                              fg, bg))
          << "line " << i + 1 << ", the gap from column " << gap;
  }
  EXPECT_TRUE(shows_cells(20, 19, std::string(40, ' '), 14, 1)) << "a line before the first";
  // The call sign string from the file, from its value on.
  EXPECT_TRUE(shows_cells(38, 3, log_.call.substr(16), 14, 1));
  EXPECT_TRUE(cursor_at(*s_, 20 + logbook::win[1] + 3, 23)) << "the cursor is the program's";
  terminal_untouched();
}

TEST_F(Hostile, EntryStringsAndRecordsShowAsTheirGlyphsInTheMenusAndTheForm) {
  ASSERT_TRUE(robust::open_editor(*s_));
  // Out of the editor to the Заявка pull-down: the three entry strings are its labels, inside its box.
  s_->send_each({kF10, kLeft});
  ASSERT_TRUE(shows_cells(34, 3, log_.call.substr(0, 21), 15, 3)) << "the call sign entry, highlighted";
  EXPECT_TRUE(shows_cells(34, 4, log_.position.substr(0, 21), 14, 1));
  EXPECT_TRUE(shows_cells(34, 5, log_.rezult.substr(0, 21), 14, 1));
  terminal_untouched();

  // On to Команда: the Заявка pull-down leaves nothing of its labels behind.
  s_->send_each({kLeft});
  ASSERT_TRUE(text_at(*s_, 26, 3, " Участник 1"));
  for (int row = 2; row <= 7; ++row)
    EXPECT_TRUE(shows_cells(40, row, std::string(41, static_cast<char>(0xB0)), 7, 1)) << "row " << row;

  // Member 1's form: each value up to its terminator.
  s_->send_each({kEnter});
  ASSERT_TRUE(text_at(*s_, 8, 10, " Ф И О :"));
  auto value = [&](int offset, int size) {
    std::string f = log_.rec[0].substr(offset, size);
    return f.substr(0, f.find('\0'));
  };
  EXPECT_TRUE(shows_cells(17, 10, value(0, 80), 14, 1)) << "the name, being edited";
  EXPECT_TRUE(shows_cells(17 + static_cast<int>(value(0, 80).size()), 10, std::string(10, ' '), 14, 1))
      << "nothing after the name's terminator";
  EXPECT_TRUE(shows_cells(25, 12, value(80, 15), 15, 1));
  EXPECT_TRUE(shows_cells(15, 14, value(95, 50), 15, 1));
  EXPECT_TRUE(shows_cells(29, 16, value(145, 10), 15, 1));
  EXPECT_TRUE(shows_cells(57, 16, value(155, 11), 15, 1));
  terminal_untouched();
}

}  // namespace
