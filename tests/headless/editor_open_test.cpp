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
  std::string out(reinterpret_cast<const char*>(q1), sizeof(member_rec));
  out += std::string(reinterpret_cast<const char*>(q2), sizeof(member_rec));
  out += std::string(reinterpret_cast<const char*>(q3), sizeof(member_rec));
  for (const char* s : {call, rezult, position}) out += std::string(s) + "\r\n";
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

TEST_F(EditorOpen, OpensTheCallSignsFileOnItsLastLine) {
  write_log({line_of("001", "1200", "UA1A", "599001", "001001"),
             line_of("002", "1201", "UA3B", "599002", "001002")});
  run();
  EXPECT_EQ(number, 2);
  EXPECT_EQ(point, 1);
  EXPECT_EQ(saved, 0);  // nothing changed yet
  EXPECT_EQ(row_text(22, 22, 3), "001");
  EXPECT_EQ(row_text(22, 23, 3), "002");
}

TEST_F(EditorOpen, AFileWithoutLogLinesIsTreatedAsNoFile) {
  write_log({});
  watch_for_create(0);
  run({static_cast<u16>('n')});
  EXPECT_TRUE(asked_);
  EXPECT_EQ(result_, static_cast<con::i16>(con::kLeft));
  EXPECT_EQ(number, 0);
  watch_for_create(0);
  run({static_cast<u16>('y')});
  EXPECT_TRUE(asked_);
  EXPECT_EQ(number, 1);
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
  EXPECT_EQ(number, 0);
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
  EXPECT_EQ(number, 0);
  EXPECT_EQ(file_bytes(), before);
  // With memory again the same file opens.
  kb.on_read = nullptr;
  run();
  EXPECT_EQ(number, 2);
  EXPECT_EQ(text(1), line_of("002", "1201", "UA3B", "599002", "001002"));
}

}  // namespace
