// Opening the editor on a log that is not in memory yet: the call sign's file is read, and a new log is
// offered only where no log lines exist and nothing on disk would be replaced.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/headless/editor_fixture.h"

namespace {

using namespace logbook;
using edtest::line_of;
using edtest::text;
using u16 = con::u16;

// UA1A.log: three records (member 1 as the fixture has it), the three entry strings, then the lines.
void write_log(const std::vector<std::string>& lines) {
  std::string out(reinterpret_cast<const char*>(g_team.members[0]), sizeof(member_rec));
  out += std::string(reinterpret_cast<const char*>(g_team.members[1]), sizeof(member_rec));
  out += std::string(reinterpret_cast<const char*>(g_team.members[2]), sizeof(member_rec));
  for (const char* s : {g_entry.call, g_entry.points, g_entry.position}) out += std::string(s) + "\r\n";
  for (const std::string& l : lines) out += l + "\r\n";
  std::ofstream("UA1A.log", std::ios::binary) << out;
}
std::string file_bytes() {
  std::ifstream in("UA1A.log", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class EditorOpen : public edtest::EditorFixture {
 protected:
  // The text of the " Create a new file ? " box when it is up before key n.
  void watch_for_create(int n) {
    kb.on_read = [this, n](int k) {
      if (k == n) asked_ = row_text(29, 6, 21) == " Create a new file ? ";
    };
  }
  bool asked_ = false;
};

// The entry the editor needs, each case one change to the fixture's entry (which passes): the box names the
// first thing missing, goes on a key, and the editor does not open; or, with nothing missing, it opens.
TEST_F(EditorOpen, ARefusalNamesTheFirstThingMissing) {
  const std::string blanks(sizeof(member_rec{}.full_name) - 1, ' ');
  struct Case {
    const char* what;
    std::string name, birth, place, points, callsign;  // empty: as the fixture has it
    const char* box;                                   // null: the editor opens
  } cases[] = {
      {"name of four", "Ivan", "", "", "", "", " Member 1: full name of 5 characters or more "},
      {"name of blanks", blanks, "", "", "", "", " Member 1: full name of 5 characters or more "},
      {"four and blanks", "Ivan" + blanks.substr(4), "", "", "", "",
       " Member 1: full name of 5 characters or more "},
      {"name first", "Ivan", "1.2.1990", "0 ", "", "", " Member 1: full name of 5 characters or more "},
      {"birth date", "", "1.2.1990", "", "", "", " Member 1: date of birth "},
      {"position 0", "", "", "0 ", "", "", " Position number 1-35 "},
      {"position 36", "", "", "36", "", "", " Position number 1-35 "},
      {"points 0", "", "", "", "  0", "", " Claimed points 1-400 "},
      {"points 401", "", "", "", "401", "", " Claimed points 1-400 "},
      {"no call sign", "", "", "", "", "NONE", " Team call sign "},
      {"blank call sign", "", "", "", "", "    ", " Team call sign "},
      {"call after a blank", "", "", "", "", " UA1", " Team call sign "},
      {"call with N", "", "", "", "", "NA1A", nullptr},
      {"N alone", "", "", "", "", "N   ", nullptr},
      {"NONE and more", "", "", "", "", "NON1", nullptr},
      {"name of five", "Ivanx" + blanks.substr(5), "", "", "", "", nullptr},
  };
  make_log(2);
  const member_rec member = *g_team.members[0];
  const std::string entry[] = {g_entry.call, g_entry.points, g_entry.position};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *g_team.members[0] = member;
    std::strcpy(g_entry.call, entry[0].c_str());
    std::strcpy(g_entry.points, entry[1].c_str());
    std::strcpy(g_entry.position, entry[2].c_str());
    if (!c.name.empty()) std::memcpy(g_team.members[0]->full_name, c.name.c_str(), c.name.size() + 1);
    if (!c.birth.empty()) std::strcpy(g_team.members[0]->birth_date, c.birth.c_str());
    if (!c.place.empty()) std::memcpy(g_entry.position + kPositionValue, c.place.data(), c.place.size());
    if (!c.points.empty()) std::memcpy(g_entry.points + kRezultValue, c.points.data(), c.points.size());
    if (!c.callsign.empty()) std::memcpy(g_entry.call + kCallValue, c.callsign.data(), c.callsign.size());
    con::Screen first{};  // before the run's first key
    kb.on_read = [&, start = kb.delivered()](int n) {
      if (n == start) first = con::screen();
    };
    const con::Screen before = con::screen();
    run({con::kF10});
    kb.on_read = nullptr;
    EXPECT_EQ(kb.pending(), 0u);
    if (c.box == nullptr) {
      EXPECT_EQ(result_, 0);
      EXPECT_EQ(first.at(22, 6).ch, 'N') << "the editor was open: its column header";
      EXPECT_EQ(first.at(22, 23).ch, '0') << "on the last line";
      continue;
    }
    EXPECT_EQ(result_, static_cast<con::i16>(con::kLeft));
    // A box centred on row 5: its text white on blue on row 6, in a yellow frame.
    const int n = static_cast<int>(std::strlen(c.box)), x = (80 - (n + 2)) / 2 + 1;
    std::string shown;
    for (int i = 0; i < n; ++i) shown += static_cast<char>(first.at(x + 1 + i, 6).ch);
    EXPECT_EQ(shown, c.box);
    EXPECT_EQ(first.at(x + 1, 6).attr, 0x1F);
    EXPECT_EQ(first.at(x, 5).ch, 218);
    EXPECT_EQ(first.at(x + n + 1, 7).attr, 0x1E);
    EXPECT_TRUE(con::screen().cells == before.cells) << "the box is gone and nothing else was drawn";
  }
}

TEST_F(EditorOpen, OpensTheCallSignsFileOnItsLastLine) {
  write_log({line_of("001", "1200", "UA1A", "599001", "001001"),
             line_of("002", "1201", "UA3B", "599002", "001002")});
  run();
  EXPECT_EQ(g_log.count, 2);
  EXPECT_EQ(g_log.line, 1);
  EXPECT_EQ(g_log.unsaved, 0);  // nothing changed yet
  EXPECT_EQ(row_text(22, 22, 3), "001");
  EXPECT_EQ(row_text(22, 23, 3), "002");
}

TEST_F(EditorOpen, AFileWithoutLogLinesIsTreatedAsNoFile) {
  write_log({});
  watch_for_create(0);
  run({static_cast<u16>('n')});
  EXPECT_TRUE(asked_);
  EXPECT_EQ(result_, static_cast<con::i16>(con::kLeft));
  EXPECT_EQ(g_log.count, 0);
  watch_for_create(0);
  run({static_cast<u16>('y')});
  EXPECT_TRUE(asked_);
  EXPECT_EQ(g_log.count, 1);
  EXPECT_EQ(text(0), "001 0000 R    000001 000001");
}

TEST_F(EditorOpen, AFileTooBigToLoadIsNeverOfferedToBeReplaced) {
  std::vector<std::string> lines(401, line_of("001", "1200", "UA1A", "599001", "001001"));
  write_log(lines);
  const std::string before = file_bytes();
  std::string box;
  kb.on_read = [&](int n) {
    if (n == 0) box = row_text(26, 2, 32);  // the loader says why it refused
  };
  run({con::kEnter, static_cast<u16>('y')});
  EXPECT_EQ(box, " log file holds over 400 lines!!");
  EXPECT_EQ(result_, static_cast<con::i16>(con::kLeft));
  EXPECT_EQ(kb.delivered(), 1);  // no question followed
  EXPECT_EQ(g_log.count, 0);
  EXPECT_EQ(file_bytes(), before);
}

TEST_F(EditorOpen, AFileWhoseLinesDoNotFitInMemoryIsNotReplacedEither) {
  write_log({line_of("001", "1200", "UA1A", "599001", "001001"),
             line_of("002", "1201", "UA3B", "599002", "001002")});
  const std::string before = file_bytes();
  std::string box;
  con::fail_allocations_after(1);  // the second line finds no memory
  kb.on_read = [&](int n) {
    con::fail_allocations_after(-1);
    if (n == 0) box = row_text(32, 13, 16);
  };
  run({static_cast<u16>('y'), static_cast<u16>('y')});
  EXPECT_EQ(box, "OUT OF MEMORY!!!");
  EXPECT_EQ(result_, static_cast<con::i16>(con::kLeft));
  EXPECT_EQ(kb.delivered(), 1);
  EXPECT_EQ(g_log.count, 0);
  EXPECT_EQ(file_bytes(), before);
  // With memory again the same file opens.
  kb.on_read = nullptr;
  run();
  EXPECT_EQ(g_log.count, 2);
  EXPECT_EQ(text(1), line_of("002", "1201", "UA3B", "599002", "001002"));
}

}  // namespace
