// Starting, freeing and cutting: create, allfree and clear.
#include "tests/unit/logbook_file_fixture.h"

namespace logbook_file_test {
namespace {

using LogLines = LogFileTest;

TEST_F(LogLines, CreateStartsALogOfTheFirstLineTemplate) {
  g_log.line = 7;
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(g_log.count, 1);
  EXPECT_EQ(g_log.line, 0);
  EXPECT_EQ(g_log.unsaved, 1);
  EXPECT_EQ(line(0), "001 0000 R    000001 000001");
  for (int b = 27; b < 34; ++b) EXPECT_EQ(g_log.lines[0]->s[b], 0);
  // Again on a slot that still holds a block: the block is used again (the teardown finds every block).
  log_line* first = g_log.lines[0];
  std::memset(first->s, 'z', 34);
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(g_log.lines[0], first);
  EXPECT_EQ(line(0), "001 0000 R    000001 000001");
  EXPECT_EQ(g_log.lines[0]->s[33], 0);
}

TEST_F(LogLines, CreateWithoutMemoryChangesNothingAndGoesOn) {
  g_log.unsaved = 0;
  g_log.line = 7;
  con::fail_allocations_after(0);
  con::RunEnd end = con::run_headless([] { EXPECT_EQ(create(), -1); });
  con::fail_allocations_after(-1);
  EXPECT_EQ(end.kind, con::RunEnd::kReturned);
  EXPECT_EQ(screen().cells, before_);  // the caller shows the box
  EXPECT_EQ(g_log.count, 0);
  EXPECT_EQ(g_log.line, 7);
  EXPECT_EQ(g_log.unsaved, 0);
  EXPECT_EQ(g_log.lines[0], nullptr);
}

TEST_F(LogLines, AllfreeFreesTheCountedLinesAndNullsTheirSlots) {
  set_log({"001", "002", "003"});
  for (i16 none : {0, -1}) {
    allfree(none);
    EXPECT_NE(g_log.lines[0], nullptr);
  }
  allfree(2);
  EXPECT_EQ(g_log.lines[0], nullptr);
  EXPECT_EQ(g_log.lines[1], nullptr);
  EXPECT_NE(g_log.lines[2], nullptr);
  EXPECT_EQ(g_log.count, 3);  // the caller sets the count
}

TEST(LogClear, CutsAtTheFirstLineFeedAndReturnsTheOldLength) {
  struct Case {
    const char* in;
    const char* out;
    i16 len;
  } cases[] = {{"abc\n", "abc", 4}, {"\n", "", 1}, {"abc", "abc", 3}, {"a\nb\n", "a", 4}, {"", "", 0}};
  for (const Case& c : cases) {
    char buf[16];
    std::strcpy(buf, c.in);
    EXPECT_EQ(clear(buf), c.len) << c.in;
    EXPECT_STREQ(buf, c.out);
  }
}

}  // namespace
}  // namespace logbook_file_test
