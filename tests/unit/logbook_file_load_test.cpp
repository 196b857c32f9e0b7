// Reading the log file: fixture files built byte by byte, well-formed and damaged, and what loading makes
// of them in memory.
#include "console/keys.h"
#include "tests/unit/logbook_file_fixture.h"

namespace logbook_file_test {
namespace {

constexpr auto kFileCall = con::cp866("Позывной      - UA9X ");
constexpr auto kFileRezult = con::cp866("Заявлено очков - 123 ");
constexpr auto kFilePosition = con::cp866("Номер позиции   - 7 ");

class LogLoad : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    // What memory held before the load, so that whatever the file does not supply can be seen kept.
    *g_team.members[0] = *g_team.members[1] = *g_team.members[2] = member("old", "old", "old", "old", "old");
    old_q_ = *g_team.members[0];
    g_log.line = 5;
    g_log.column = 2;
  }

  // Records as the file holds them: member 2's QTH has a LF, which the file stores as CR LF.
  std::string records() const { return record_bytes(m1_) + dos(record_bytes(m2_)) + record_bytes(m3_); }
  std::string file(const std::vector<std::string>& file_lines) const {
    return file_of(records(), file_lines, kFileCall, kFileRezult, kFilePosition);
  }
  static std::vector<std::string> scrambled_all(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(scrambled(l));
    return out;
  }
  void expect_header_from_file() const {
    EXPECT_EQ(std::memcmp(g_team.members[0], &m1_, 166), 0);
    EXPECT_EQ(std::memcmp(g_team.members[1], &m2_, 166), 0);
    EXPECT_EQ(std::memcmp(g_team.members[2], &m3_, 166), 0);
    EXPECT_STREQ(g_entry.call, kFileCall);
    EXPECT_STREQ(g_entry.points, kFileRezult);
    EXPECT_STREQ(g_entry.position, kFilePosition);
  }
  void expect_nothing_changed() const {
    for (const member_rec* q : {g_team.members[0], g_team.members[1], g_team.members[2]})
      EXPECT_EQ(std::memcmp(q, &old_q_, 166), 0);
    EXPECT_STREQ(g_entry.call, kCallText);
    EXPECT_STREQ(g_entry.points, kRezultText);
    EXPECT_STREQ(g_entry.position, kPositionText);
    EXPECT_EQ(g_log.count, 0);
    EXPECT_EQ(g_log.lines[0], nullptr);
  }

  member_rec m1_ = member("Sidorov Petr", "03.04.85", "Omsk", "MS", "UA9AAA");
  member_rec m2_ = member("Kuznetsov Ivan", "12.12.99", "Omsk\nwest", "2", "UA9BBB");
  member_rec m3_ = member("Orlova Anna", "30.06.01", "Tara", "1", "UA9CCC");
  member_rec old_q_{};
  std::vector<std::string> lines_ = {"001 0000 R    000001 000001", "002 1203 UA3A 599017 599002",
                                     "003 2359 DL1X 579123 599003"};
};

TEST_F(LogLoad, ReadsScrambledAndPlainLinesWithCrLfEnds) {
  // Line 2 is stored plain: a first character that is a digit means no unscrambling.
  std::vector<std::string> in_file = {scrambled(lines_[0]), lines_[1], scrambled(lines_[2])};
  write_bytes("UA9X.log", file(in_file));
  set_call("UA9X");
  EXPECT_EQ(loadlog(), LoadResult::loaded);
  expect_header_from_file();
  ASSERT_EQ(g_log.count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(line(i), lines_[i]);
    for (int b = 27; b < 34; ++b) EXPECT_EQ(g_log.lines[i]->s[b], 0);
  }
  EXPECT_EQ(g_log.line, 5);  // the editing position and the flag are the caller's
  EXPECT_EQ(g_log.unsaved, 0);
}

TEST_F(LogLoad, AFileThatEndsEarlyKeepsWhatItDoesNotSupply) {
  const std::string whole = file(scrambled_all(lines_));
  const std::size_t after_records = records().size();
  const std::size_t after_position = whole.size() - 3 * 29;
  struct Case {
    const char* where;
    std::size_t cut;
    int lines;
  } cases[] = {{"inside record 1", 100, 0},
               {"after the records", after_records, 0},
               {"after the position string", after_position, 0},
               {"in the middle of line 3", whole.size() - 29 + 6, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TearDown();  // a fresh directory and memory for each cut
    SetUp();
    write_bytes("NONE.log", whole.substr(0, c.cut));
    EXPECT_EQ(loadlog(), LoadResult::loaded);
    EXPECT_EQ(g_log.count, c.lines);
    if (c.cut == 100) {
      member_rec expect = old_q_;
      std::memcpy(&expect, &m1_, 100);  // a short block is filled as far as the file goes
      EXPECT_EQ(std::memcmp(g_team.members[0], &expect, 166), 0);
      EXPECT_EQ(std::memcmp(g_team.members[1], &old_q_, 166), 0);
    } else {
      EXPECT_EQ(std::memcmp(g_team.members[2], &m3_, 166), 0);
    }
    if (c.cut >= after_position) {
      EXPECT_STREQ(g_entry.position, kFilePosition);
    } else {
      EXPECT_STREQ(g_entry.call, kCallText);
      EXPECT_STREQ(g_entry.position, kPositionText);
    }
    if (c.lines == 3) {
      EXPECT_EQ(line(2), "003 23" + std::string(21, ' '));  // unscrambled, padded with blanks
    }
  }
}

TEST_F(LogLoad, CtrlZEndsTheData) {
  std::string bytes = file(scrambled_all(lines_));
  std::size_t line2 = bytes.size() - 2 * 29;
  bytes.insert(line2 + 11, "\x1A");  // after "002 1203 UA" (the first 8 scrambled)
  write_bytes("NONE.log", bytes);
  EXPECT_EQ(loadlog(), LoadResult::loaded);
  ASSERT_EQ(g_log.count, 2);
  EXPECT_EQ(line(0), lines_[0]);
  EXPECT_EQ(line(1), "002 1203 UA                ");
  EXPECT_EQ(g_log.lines[2], nullptr);
}

TEST_F(LogLoad, OneLineOfTheFileIsOneLogLineWhateverItsLength) {
  const std::string l26 = "001 0101 RA1A 599001 59900";
  const std::string l40 = "003 0102 RA1B 599002 599005 and a remark";
  std::vector<std::string> in_file = {scrambled(l26), scrambled(lines_[1]), scrambled(l40), "", lines_[2]};
  write_bytes("NONE.log", file(in_file));
  EXPECT_EQ(loadlog(), LoadResult::loaded);
  ASSERT_EQ(g_log.count, 5);
  const std::string expect[] = {l26 + " ", lines_[1], l40.substr(0, 27), std::string(27, ' '), lines_[2]};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(line(i), expect[i]) << "line " << i;
    EXPECT_EQ(g_log.lines[i]->s[27], '\0');
  }
}

TEST_F(LogLoad, FourHundredLinesLoadAndFourHundredOneAreRefused) {
  for (int count : {400, 401}) {
    SCOPED_TRACE(count);
    TearDown();
    SetUp();
    std::vector<std::string> in_file;
    char text[40];
    for (int i = 1; i <= count; ++i) {
      std::snprintf(text, sizeof text, "%03d 1203 UA3A 599017 599002", i);
      in_file.push_back(scrambled(text));
    }
    const std::string bytes = file(in_file);
    write_bytes("NONE.log", bytes);
    if (count == 400) {
      EXPECT_EQ(loadlog(), LoadResult::loaded);
      EXPECT_EQ(g_log.count, 400);
      EXPECT_EQ(line(399), "400 1203 UA3A 599017 599002");
    } else {
      bool seen = false;
      kb.on_read = [&](int) { seen = row_text(26, 2, 32) == " log file holds over 400 lines!!"; };
      kb.key(con::kEnter);
      EXPECT_EQ(loadlog(), LoadResult::too_many_lines);
      EXPECT_TRUE(seen);
      EXPECT_EQ(screen().cells, before_);
      expect_nothing_changed();
      EXPECT_EQ(read_bytes("NONE.log"), bytes);
      kb.on_read = nullptr;
    }
  }
}

TEST_F(LogLoad, ADamagedHeaderStaysInsideItsBuffers) {
  // Records without a single NUL, and entry lines longer than their buffers.
  std::string recs(3 * 166, 'x');
  std::string bytes = recs + std::string(60, 'C') + "\r\n" + std::string(50, 'R') + "\r\n" +
                      std::string(40, 'P') + "\r\n" + scrambled(lines_[0]) + "\r\n";
  write_bytes("NONE.log", bytes);
  EXPECT_EQ(loadlog(), LoadResult::loaded);
  // The records are kept byte for byte, without a terminator: they are bounded where they are used.
  for (const member_rec* q : {g_team.members[0], g_team.members[1], g_team.members[2]})
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q), sizeof *q), std::string(166, 'x'));
  EXPECT_EQ(std::strlen(g_entry.call), 38u);
  EXPECT_LE(std::strlen(g_entry.points), 33u);
  EXPECT_LE(std::strlen(g_entry.position), 24u);
  EXPECT_EQ(line(g_log.count - 1), lines_[0]);
}

TEST_F(LogLoad, ACallSignFromTheFileCannotMoveTheFileOutOfTheDirectory) {
  std::filesystem::create_directory("work");
  std::filesystem::current_path("work");
  std::string cs = kCallText.c_str();
  cs.replace(16, 4, "../a");
  write_bytes("NONE.log", file_of(records(), scrambled_all(lines_), cs.c_str()));
  ASSERT_EQ(loadlog(), LoadResult::loaded);
  EXPECT_STREQ(g_entry.call, cs.c_str());
  EXPECT_TRUE(savelog().saved());
  EXPECT_TRUE(std::filesystem::exists("___a.log"));
  EXPECT_FALSE(std::filesystem::exists("../a.log"));
  EXPECT_EQ(read_bytes("___a.log"), file_of(records(), scrambled_all(lines_), cs.c_str()));
}

TEST_F(LogLoad, AnUpperCaseDosNameIsLoadedAndSavedBackUnderItsOwnName) {
  std::string cs = kCallText.c_str();
  cs.replace(16, 4, "RK3A");
  write_bytes("RK3A.LOG", file_of(records(), scrambled_all(lines_), cs.c_str()));
  set_call("RK3A");
  ASSERT_EQ(loadlog(), LoadResult::loaded);
  EXPECT_EQ(g_log.count, 3);
  std::strcpy(g_log.lines[1]->s, "002 1204 UA3A 599017 599002");
  EXPECT_TRUE(savelog().saved());
  EXPECT_EQ(files(), std::vector<std::string>{"RK3A.LOG"});
  EXPECT_NE(read_bytes("RK3A.LOG").find(scrambled("002 1204 UA3A")), std::string::npos);
}

TEST_F(LogLoad, NoFileChangesNothing) {
  EXPECT_EQ(loadlog(), LoadResult::no_file);
  expect_nothing_changed();
  EXPECT_EQ(screen().cells, before_);  // and shows nothing
}

TEST_F(LogLoad, AFileThatCannotBeReadOrHasAnotherKeyIsRefusedWithABoxAndChangesNothing) {
  const std::string other_key =
      file_of(records(), {scrambled(lines_[0], "QzKqWmPj"), scrambled(lines_[1], "QzKqWmPj")});
  struct Case {
    const char* what;
    std::string box;
    LoadResult result;
  } cases[] = {
      {"a directory of that name", " cannot read NONE.log: Is a directory ", LoadResult::unreadable},
      {"written with another key", " NONE.log was written with another key!! ", LoadResult::other_key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.box.find("key") == std::string::npos) {
      std::filesystem::create_directory("NONE.log");
    } else {
      write_bytes("NONE.log", other_key);
    }
    bool seen = false;
    kb.on_read = [&](int) { seen = row_text(26, 2, static_cast<int>(c.box.size())) == c.box; };
    kb.key(con::kEnter);
    EXPECT_EQ(loadlog(), c.result);
    EXPECT_TRUE(seen) << "no box \"" << c.box << "\" at (26, 2)";
    EXPECT_EQ(screen().cells, before_);
    expect_nothing_changed();
    EXPECT_EQ(g_log.line, 5);
    if (c.box.find("key") != std::string::npos) {
      EXPECT_EQ(read_bytes("NONE.log"), other_key);
    }
    kb.on_read = nullptr;
  }
}

TEST_F(LogLoad, AShortCallSignNamesItsFileWithoutBlanksAndStillFindsTheOldName) {
  std::string cs = kCallText.c_str();
  cs.replace(16, 4, "R3A ");
  const std::string old_file = file_of(records(), scrambled_all(lines_), cs.c_str());
  write_bytes("R3A .log", old_file);
  set_call("R3A ");
  ASSERT_EQ(loadlog(), LoadResult::loaded);
  EXPECT_EQ(line(2), lines_[2]);
  std::memcpy(g_log.lines[1]->s + 4, "1204", 4);
  ASSERT_TRUE(savelog().saved());
  // The next save writes the new name; the old file stays until the user removes it.
  EXPECT_EQ(files(), (std::vector<std::string>{"R3A .log", "R3A.log"}));
  EXPECT_EQ(read_bytes("R3A .log"), old_file);
  EXPECT_NE(read_bytes("R3A.log").find(scrambled("002 1204 UA3A")), std::string::npos);
  // From now on the new name is the one loaded.
  allfree(g_log.count);
  g_log.count = 0;
  ASSERT_EQ(loadlog(), LoadResult::loaded);
  EXPECT_EQ(line(1), "002 1204 UA3A 599017 599002");
}

TEST_F(LogLoad, LinesThatCannotBeAllocatedStayReachable) {
  write_bytes("UA9X.log", file({scrambled(lines_[0]), scrambled(lines_[1]), scrambled(lines_[2]),
                                scrambled(lines_[0]), scrambled(lines_[1])}));
  set_call("UA9X");
  con::fail_allocations_after(2);
  EXPECT_EQ(loadlog(), LoadResult::no_memory);
  con::fail_allocations_after(-1);
  expect_header_from_file();  // already replaced when the lines are allocated
  EXPECT_EQ(g_log.count, 0);
  ASSERT_NE(g_log.lines[0], nullptr);
  ASSERT_NE(g_log.lines[1], nullptr);
  EXPECT_EQ(g_log.lines[2], nullptr);
  log_line* first = g_log.lines[0];
  // A second load uses the blocks already in their slots; the teardown's allfree then finds every block.
  EXPECT_EQ(loadlog(), LoadResult::loaded);
  EXPECT_EQ(g_log.count, 5);
  EXPECT_EQ(g_log.lines[0], first);
  EXPECT_EQ(line(4), lines_[1]);
}

}  // namespace
}  // namespace logbook_file_test
