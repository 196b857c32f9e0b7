// Starting, freeing and cutting: create, allfree and clear.
#include "tests/unit/logfile_fixture.h"

namespace logfile_test {
namespace {

using LogLines = LogFileTest;

TEST_F(LogLines, CreateStartsALogOfTheFirstLineTemplate) {
  point = 7;
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(point, 0);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(line(0), "001 0000 R    000001 000001");
  for (int b = 27; b < 34; ++b) EXPECT_EQ(tlog[0]->s[b], 0);
  // Again on a slot that still holds a block: the block is used again (the teardown finds every block).
  log_line* first = tlog[0];
  std::memset(first->s, 'z', 34);
  EXPECT_EQ(create(), 0);
  EXPECT_EQ(tlog[0], first);
  EXPECT_EQ(line(0), "001 0000 R    000001 000001");
  EXPECT_EQ(tlog[0]->s[33], 0);
}

TEST_F(LogLines, CreateWithoutMemoryChangesNothingAndGoesOn) {
  saved = 0;
  point = 7;
  con::fail_allocations_after(0);
  con::RunEnd end = con::run_headless([] { EXPECT_EQ(create(), -1); });
  con::fail_allocations_after(-1);
  EXPECT_EQ(end.kind, con::RunEnd::kReturned);
  EXPECT_EQ(screen().cells, before_);  // the caller shows the box
  EXPECT_EQ(number, 0);
  EXPECT_EQ(point, 7);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(tlog[0], nullptr);
}

TEST_F(LogLines, AllfreeFreesTheCountedLinesAndNullsTheirSlots) {
  set_log({"001", "002", "003"});
  for (i16 none : {0, -1}) {
    allfree(none);
    EXPECT_NE(tlog[0], nullptr);
  }
  allfree(2);
  EXPECT_EQ(tlog[0], nullptr);
  EXPECT_EQ(tlog[1], nullptr);
  EXPECT_NE(tlog[2], nullptr);
  EXPECT_EQ(number, 3);  // the caller sets number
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
}  // namespace logfile_test
