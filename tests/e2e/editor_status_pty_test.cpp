// The log editor's status line, the bell on a dupe and Shift+F6 in a real pseudo-terminal, under the
// terminal types whose function keys are numbered in each of the two ways: xterm's and the Linux console's.
#include <algorithm>
#include <string>

#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

struct Terminal {
  const char* term;
  const char* shift_f6;
  const char* shift_f4;  // no key of the program's
};

class EditorStatusPty : public ProgramTest, public ::testing::WithParamInterface<Terminal> {
 protected:
  void SetUp() override {
    dir_ = robust::make_dir("logbook-status");
    ASSERT_FALSE(dir_.empty());
    robust::LogFile log;
    // Lines 2 and 3 have stale Sent columns; line 2 is RC5A at 12:01.
    log.lines = {"001 1200 UA1A 599041 001001", "002 1201 RC5A 599042 999999", "003 1202 UA3B 599043 999999"};
    robust::write_file(dir_ + "/RK3A.log", log.bytes());
    Options o = program_options();
    o.term = GetParam().term;
    o.dir = dir_;
    s_ = start(o);
    ASSERT_TRUE(s_);
    ASSERT_TRUE(robust::open_editor(*s_));
  }
  void TearDown() override {
    ProgramTest::TearDown();
    robust::remove_dir(dir_);
  }

  // Row 4 between the frame's sides reads `middle` from column 17 with the rest as the line shows it.
  ::testing::AssertionResult status(const std::string& count, const std::string& middle, bool unsaved) {
    std::string want(78, ' ');
    want.replace(1, count.size(), count);
    want.replace(15, middle.size(), middle);
    if (unsaved) want.replace(58, 7, "Unsaved");
    want.replace(70, 7, "F1 Help");
    auto colours_ok = [&] {
      for (int x = 2; x <= 79; ++x) {
        Cell c = s_->screen().cell(x, 4);
        if (c.fg != 14 || c.bg != 1) return false;
      }
      return true;
    };
    if (s_->wait_until([&] { return s_->screen().row_text(4, 2, 79) == want && colours_ok(); }, 2000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row 4 reads \"" << s_->screen().row_text(4, 2, 79)
                                         << "\", not \"" << want << "\" (or not yellow on blue)";
  }
  long bells() const { return std::count(s_->output().begin(), s_->output().end(), '\a'); }

  std::string dir_;
  Session* s_ = nullptr;
};

TEST_P(EditorStatusPty, StatusLineBellShiftF6AndShiftF4) {
  EXPECT_TRUE(status("QSO 3/400", "Dupe check off", false));
  EXPECT_EQ(s_->screen().row_text(4, 1, 1), "│") << "the frame's side stays";
  EXPECT_EQ(s_->screen().row_text(4, 80, 80), "│");

  // Shift+F4 is no key of the editor's: nothing changes.
  const std::string before = s_->screen().dump();
  s_->send_each({GetParam().shift_f4});
  s_->settle(100);
  EXPECT_EQ(s_->screen().dump(), before);
  ASSERT_TRUE(s_->running());

  // Shift+F6 on line 1: the Sent columns of lines 2 and 3 from the lines before them, and on to line 3.
  s_->send_each({kUp, kUp, GetParam().shift_f6});
  EXPECT_TRUE(text_at(*s_, 53, 23, "042003")) << "line 3, in the input row";
  EXPECT_TRUE(text_at(*s_, 53, 22, "041002")) << "line 2, above it";
  EXPECT_TRUE(status("QSO 3/400", "Sent renumbered: lines 002 to 003", true));

  // ZEBU in a new line, then RC5A a minute after line 2: the bell, the note, the cursor back on Time.
  s_->send_each({kEnter, kTab, "Z", "E", "B", "U"});
  EXPECT_TRUE(status("QSO 4/400", "Dupe check on, 5 min", true));
  const long rung = bells();
  s_->send_each({kLeft, "R", "C", "5", "A"});
  EXPECT_TRUE(status("QSO 4/400", "Dupe of line 002: cursor back on Time", true));
  EXPECT_TRUE(cursor_at(*s_, 30, 23));
  EXPECT_EQ(bells(), rung + 1) << "one bell byte on the dupe";
  s_->send_each({"3"});
  EXPECT_TRUE(status("QSO 4/400", "Dupe of line 002: cursor back on Time", true)) << "it stays on the line";

  // Saved: the note names the file; F10 takes the status line away with the editor.
  s_->send_each({kF2});
  EXPECT_TRUE(status("QSO 4/400", "Saved RK3A.log", false));
  s_->send_each({kF10});
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "░";
  EXPECT_TRUE(s_->wait_until([&] { return s_->screen().row_text(4) == shade; })) << "the menus' background";
  EXPECT_EQ(bells(), rung + 1);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EditorStatusPty,
                         ::testing::Values(Terminal{"xterm-256color", "\x1b[17;2~", "\x1b[1;2S"},
                                           Terminal{"linux", "\x1b[29~", "\x1b[26~"}),
                         [](const auto& info) {
                           std::string n = info.param.term;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
