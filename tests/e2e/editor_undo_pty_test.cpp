// Ctrl+Z and Ctrl+Y in a real pseudo-terminal, under xterm-256color and the Linux console: the bytes 0x1A
// and 0x19 reach the editor as its undo and delete keys, never as a signal or a terminal's own function.
#include <algorithm>
#include <string>

#include "tests/e2e/robust_files.h"

namespace {

using namespace e2e;
using namespace e2e::keys;

constexpr const char* kCtrlY = "\x19";
constexpr const char* kCtrlZ = "\x1a";

class EditorUndoPty : public ProgramTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    dir_ = robust::make_dir("logbook-undo");
    ASSERT_FALSE(dir_.empty());
    robust::LogFile log;
    log.lines = {"001 1200 UA1A 599041 000001", "002 1201 UA1B 599042 041002", "003 1202 UA3B 599043 042003"};
    robust::write_file(dir_ + "/RK3A.log", log.bytes());
    Options o = program_options();
    o.term = GetParam();
    o.dir = dir_;
    s_ = start(o);
    ASSERT_TRUE(s_);
    ASSERT_TRUE(robust::open_editor(*s_));
  }
  void TearDown() override {
    ProgramTest::TearDown();
    robust::remove_dir(dir_);
  }
  ::testing::AssertionResult status_has(const std::string& text) {
    if (s_->wait_until([&] { return s_->screen().row_text(4, 2, 79).find(text) != std::string::npos; }, 2000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row 4 reads \"" << s_->screen().row_text(4, 2, 79) << "\"";
  }

  std::string dir_;
  Session* s_ = nullptr;
};

TEST_P(EditorUndoPty, CtrlZUndoesAndCtrlYDeletes) {
  // A digit over the last one of the time, taken back.
  s_->send_each({"7"});
  EXPECT_TRUE(text_at(*s_, 27, 23, "1207"));
  s_->send_each({kCtrlZ});
  EXPECT_TRUE(text_at(*s_, 27, 23, "1202"));
  EXPECT_TRUE(status_has("Undone: typed character"));
  ASSERT_TRUE(s_->running()) << "Ctrl+Z is a key, not a suspend";

  // The last line deleted after the question, and put back.
  s_->send_each({kCtrlY});
  EXPECT_TRUE(text_at(*s_, 31, 13, " Delete line 003 ? "));
  s_->send_each({"y"});
  EXPECT_TRUE(status_has("Line 003 deleted"));
  EXPECT_TRUE(text_at(*s_, 22, 23, "002")) << "line 2 is the current line now";
  EXPECT_TRUE(text_at(*s_, 34, 23, "UA1B"));
  s_->send_each({kCtrlZ});
  EXPECT_TRUE(status_has("Undone: line 003 deleted"));
  EXPECT_TRUE(text_at(*s_, 22, 23, "003"));
  EXPECT_TRUE(text_at(*s_, 34, 23, "UA3B"));
  s_->send_each({kF10});
  ASSERT_TRUE(s_->running());
}

// Undo belongs to one log: RK3A begun, a line added and deleted, RK3A dropped unsaved, RK3B begun (whose
// first line is RK3A's): Ctrl+Z finds nothing to undo, and RK3B.log gets RK3B's one line only.
class UndoAcrossLogs : public robust::ProgramInDir {
 protected:
  UndoAcrossLogs() : ProgramInDir("logbook-undo-logs") {}
};

TEST_F(UndoAcrossLogs, ANewLogStartsWithNothingToUndo) {
  robust::LogFile entry;  // the members and the entry, no lines: the editor offers a new log
  robust::write_file(dir_ + "/RK3A.log", entry.bytes());
  Session* s = start_in_dir();
  ASSERT_TRUE(s);
  auto row4_has = [&](const std::string& text) {
    return s->wait_until([&] { return s->screen().row_text(4).find(text) != std::string::npos; });
  };
  ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(3, 16, 24) == "Open - F3"; }));
  s->send_each({kRight, kRight, kEnter, "R", "K", "3", "A", kEnter});
  ASSERT_TRUE(text_at(*s, 29, 6, " Create a new file ? "));
  s->send_each({"y"});
  ASSERT_TRUE(s->wait_until([&] { return robust::editor_shown(*s); }));
  s->send_each({kEnter});
  ASSERT_TRUE(row4_has("QSO 2/400"));
  s->send_each({kCtrlY});
  ASSERT_TRUE(text_at(*s, 31, 13, " Delete line 002 ? "));
  s->send_each({"y"});
  ASSERT_TRUE(row4_has("Line 002 deleted"));

  // F3 to the call sign, RK3B, RK3A dropped without a save; then Отчет (where the Right F3 left
  // queued takes the bar), and RK3B begun.
  s->send_each({kF3});
  ASSERT_TRUE(s->wait_until([&] { return !robust::editor_shown(*s); }));
  s->send_each({"R", "K", "3", "B", kEnter});
  ASSERT_TRUE(text_at(*s, 25, 8, " Current log is not saved . Save ? "));
  s->send_each({"n"});  // the Right that F3 left queued takes the bar on to Отчет
  s->send_each({kEnter});
  ASSERT_TRUE(text_at(*s, 29, 6, " Create a new file ? "));
  s->send_each({"y"});
  ASSERT_TRUE(s->wait_until([&] { return robust::editor_shown(*s); }));
  ASSERT_TRUE(row4_has("QSO 1/400"));
  s->send_each({kCtrlZ});
  EXPECT_TRUE(row4_has("Nothing to undo"));
  EXPECT_TRUE(row4_has("QSO 1/400"));
  s->send_each({kF2});
  ASSERT_TRUE(row4_has("Saved RK3B.log"));
  const std::string file = robust::read_file(dir_ + "/RK3B.log");
  EXPECT_EQ(file.size(), entry.bytes().size() + 29) << "RK3B.log holds other than its one line";
}

INSTANTIATE_TEST_SUITE_P(Terminals, EditorUndoPty, ::testing::Values("xterm-256color", "linux"),
                         [](const auto& info) {
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
