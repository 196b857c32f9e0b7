// Whole runs as a user makes them: the members' data, the entry and a log keyed from the menus, saved,
// and the saved file read back byte for byte by this test's own reader of the log file format.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/cp866.h"
#include "tests/e2e/harness/program_test.h"

namespace e2e {
namespace {

using namespace keys;

constexpr char kKey[] = "ZqXwCvBn";  // the scramble key handed to the program in LOGBOOK_KEY

// ---- The log file, read by this test --------------------------------------------------------------

struct LogFile {
  std::string records[3];  // 166 bytes each
  std::string call, rezult, position;
  std::vector<std::string> lines;  // 27 characters each, unscrambled
};

::testing::AssertionResult read_log(const std::string& path, LogFile* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no file " << path;
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 3 * 166) return ::testing::AssertionFailure() << "only " << b.size() << " bytes";
  for (int i = 0; i < 3; ++i) out->records[i] = b.substr(166 * i, 166);
  size_t pos = 3 * 166;
  for (std::string* s : {&out->call, &out->rezult, &out->position}) {
    size_t end = b.find("\r\n", pos);
    if (end == std::string::npos)
      return ::testing::AssertionFailure() << "entry string at " << pos << " has no CR LF";
    *s = b.substr(pos, end - pos);
    if (s->find_first_of("\r\n\x1a") != std::string::npos)
      return ::testing::AssertionFailure() << "entry string at " << pos << " holds CR, LF or Ctrl-Z";
    pos = end + 2;
  }
  if ((b.size() - pos) % 29 != 0)
    return ::testing::AssertionFailure() << (b.size() - pos) << " bytes of log lines, not 29 per line";
  for (; pos < b.size(); pos += 29) {
    std::string line = b.substr(pos, 27);
    if (b.compare(pos + 27, 2, "\r\n") != 0)
      return ::testing::AssertionFailure() << "log line at " << pos << " does not end in CR LF";
    if (line[0] >= '0' && line[0] <= '9')
      return ::testing::AssertionFailure() << "log line at " << pos << " is stored unscrambled";
    for (int k = 0; k < 8; ++k) line[k] = static_cast<char>(line[k] ^ kKey[k]);
    out->lines.push_back(line);
  }
  return ::testing::AssertionSuccess();
}

// A text field of a 166-byte member record: up to its terminator, which must lie inside the field.
std::string record_field(const std::string& rec, size_t offset, size_t size) {
  size_t nul = rec.find('\0', offset);
  if (nul == std::string::npos || nul >= offset + size) return "<no terminator inside the field>";
  return rec.substr(offset, nul - offset);
}

std::string padded(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// ---- The log as the editor shows it ----------------------------------------------------------------

// The 40 cells of a log row from column 20: NN at 22, Time at 27, Call at 34, Received at 43, Sent at 53.
std::string editor_row(const std::string& line) {
  static constexpr int txt[5] = {0, 4, 9, 14, 21}, len[5] = {3, 4, 4, 6, 6}, win[5] = {2, 7, 14, 23, 33};
  std::string row(40, ' ');
  for (int j = 0; j < 5; ++j) row.replace(win[j], len[j], line.substr(txt[j], len[j]));
  return row;
}

std::string three(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%03d", n % 1000);
  return b;
}

// A line the editor generates after `prev`: its own number, the time before, "R" and blanks, zeros received,
// and the sent exchange from the received digits before it and the serial plus one.
std::string generated_after(const std::string& prev, int number) {
  return three(number) + " " + prev.substr(4, 4) + " R    000000 " + prev.substr(17, 3) +
         three(std::stoi(prev.substr(24, 3)) + 1);
}

struct MemberData {
  std::string name, birth, qth, rank, callsign;  // UTF-8
};

class Contest : public ProgramTest {
 protected:
  Options with_key(const std::string& dir = "") {
    Options o = program_options();
    o.env = {{"LOGBOOK_KEY", kKey}};
    o.dir = dir;
    return o;
  }

  // From the Команда pull-down on " Участник 1 ": the form, its five fields keyed one after the other.
  // Each field drops keys typed ahead of it, so each is keyed only once its cursor stands in it.
  void key_member(Session& s, const MemberData& m) {
    static constexpr int kAt[5][2] = {{17, 10}, {25, 12}, {15, 14}, {29, 16}, {57, 16}};
    const std::string* values[5] = {&m.name, &m.birth, &m.qth, &m.rank, &m.callsign};
    s.send(kEnter);
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(cursor_at(s, kAt[i][0], kAt[i][1])) << "field " << i + 1 << " of the form";
      if (i > 0 && !values[i - 1]->empty()) {  // the value just keyed stands in white on blue
        Cell c = s.screen().cell(kAt[i - 1][0], kAt[i - 1][1]);
        EXPECT_EQ(attr(c.fg, c.bg), attr(15, 1)) << "field " << i;
        EXPECT_TRUE(text_at(s, kAt[i - 1][0], kAt[i - 1][1], *values[i - 1], 0));
      }
      s.send(*values[i]);
      s.send(kEnter);
    }
    ASSERT_TRUE(shows(s, menu_screen({.bar = 2, .open = 1}))) << "the form closed, the pull-down open";
  }

  // In an open Заявка pull-down on entry `from`: moves to entry `entry` and keys its value.
  void key_entry(Session& s, int from, int entry, const std::string& value) {
    static constexpr int kAt[3][2] = {{53, 3}, {52, 4}, {52, 5}};  // where each field's cursor starts
    for (int e = from; e != entry; e = e % 3 + 1) s.send(kDown);
    s.send(kEnter);
    ASSERT_TRUE(cursor_at(s, kAt[entry - 1][0], kAt[entry - 1][1])) << "entry " << entry;
    s.send(value);
    s.send(kEnter);
    ASSERT_TRUE(s.wait_until([&] { return !s.screen().cursor_visible(); })) << "the field ended";
  }

  // From Заявка: to Отчет, Enter, " Create a new file ? " answered y; the editor on its first line.
  void create_log(Session& s) {
    s.send(kRight);
    ASSERT_TRUE(shows(s, menu_screen({.bar = 4, .open = 0})));
    s.send(kEnter);
    ASSERT_TRUE(text_at(s, 29, 6, " Create a new file ? "));
    s.send("y");
    ASSERT_TRUE(text_at(s, 20, 23, editor_row("001 0000 R    000001 000001")));
    ASSERT_TRUE(cursor_at(s, 30, 23)) << "the cursor on the last digit of the time";
  }

  static ::testing::AssertionResult log_rows(Session& s, const std::vector<std::string>& lines, int current) {
    auto mismatch = [&]() -> std::string {
      for (int i = current, row = 23; i >= 0 && row >= 8; --i, --row)
        if (s.screen().row_text(row, 20, 59) != editor_row(lines[i]))
          return "row " + std::to_string(row) + " reads \"" + s.screen().row_text(row, 20, 59) +
                 "\", not line " + std::to_string(i) + " \"" + editor_row(lines[i]) + "\"";
      return "";
    };
    if (s.wait_until([&] { return mismatch().empty(); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatch();
  }
};

TEST_F(Contest, CyrillicNameTypedOnAUtf8KeyboardIsStoredInCp866) {
  Session* s = start(with_key());
  ASSERT_TRUE(s);
  ASSERT_TRUE(shows(*s, menu_screen({})));
  s->send(kRight);
  ASSERT_TRUE(shows(*s, menu_screen({.bar = 2, .open = 1})));
  ASSERT_NO_FATAL_FAILURE(key_member(*s, {"Иванов Иван", "01.01.90", "", "", ""}));
  s->send(kRight);
  ASSERT_TRUE(shows(*s, menu_screen({.bar = 3, .open = 1})));
  ASSERT_NO_FATAL_FAILURE(key_entry(*s, 1, 2, "5"));
  ASSERT_NO_FATAL_FAILURE(key_entry(*s, 2, 3, "100"));
  ASSERT_NO_FATAL_FAILURE(key_entry(*s, 3, 1, "ua9x"));
  ASSERT_NO_FATAL_FAILURE(create_log(*s));
  s->send(kF2);
  const std::string path = s->dir() + "/UA9X.log";
  ASSERT_TRUE(s->wait_until([&] { return std::filesystem::exists(path); })) << "F2 wrote no " << path;

  LogFile f;
  ASSERT_TRUE(read_log(path, &f));
  // И в а н о в, blank, И в а н: the CP866 codes, then blanks to the field's 53 characters.
  const std::string name = "\x88\xa2\xa0\xad\xae\xa2 \x88\xa2\xa0\xad";
  EXPECT_EQ(record_field(f.records[0], 0, 80), padded(name, 53));
  EXPECT_EQ(record_field(f.records[0], 80, 15), "01.01.90");
}

TEST_F(Contest, WholeContestKeyedSavedReadBackAndShownAgainAfterARestart) {
  Session* s = start(with_key());
  ASSERT_TRUE(s);
  ASSERT_TRUE(shows(*s, menu_screen({})));

  // Member 1, the position number, the claimed points and the call sign, from the menus.
  s->send(kRight);
  ASSERT_TRUE(shows(*s, menu_screen({.bar = 2, .open = 1})));
  ASSERT_NO_FATAL_FAILURE(key_member(*s, {"Petrov Petr", "12.05.80", "Moscow", "KMS", "UA3AAA"}));
  s->send(kRight);
  ASSERT_TRUE(shows(*s, menu_screen({.bar = 3, .open = 1})));
  ASSERT_NO_FATAL_FAILURE(key_entry(*s, 1, 2, "12"));
  ASSERT_NO_FATAL_FAILURE(key_entry(*s, 2, 3, "350"));
  ASSERT_NO_FATAL_FAILURE(key_entry(*s, 3, 1, "rk3a"));
  ASSERT_TRUE(
      shows(*s, menu_screen({.bar = 3, .open = 1, .call = "RK3A ", .position = "12", .rezult = "350"})));
  ASSERT_NO_FATAL_FAILURE(create_log(*s));

  // Twenty QSOs, one a minute from 12:00; each line keyed in full: the time (from its first digit), the
  // call (from its first letter), the exchange received. Sent is what the editor generated.
  std::vector<std::string> lines{"001 0000 R    000001 000001"};
  for (int i = 0; i < 20; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", i);
    const std::string time = std::string("12") + buf, call = std::string("ra") + buf,
                      recv = "599" + three(i + 1);
    std::string& line = lines[i];
    std::string keyed =
        std::string(kLeft) + std::string(kLeft) + std::string(kLeft) + time + std::string(kLeft);
    if (i == 0) {
      // ZEBU in the call switches the duplicate check on and puts the cursor back after the first letter.
      s->send(keyed + "zebu");
      ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(23, 34, 37) == "ZEBU"; }));
      ASSERT_TRUE(cursor_at(*s, 35, 23)) << "ZEBU sends the cursor back into the call";
      keyed = std::string(kLeft);
    }
    if (i == 10) {
      // The call of two minutes ago is a duplicate: the cursor goes back to the time, the call is keyed
      // again.
      s->send(keyed + "ra08");
      ASSERT_TRUE(s->wait_until([&] { return s->screen().row_text(23, 34, 37) == "RA08"; }));
      ASSERT_TRUE(cursor_at(*s, 30, 23)) << "the duplicate was not caught";
      keyed = std::string(kTab);
    }
    s->send(keyed + call + recv);
    line = line.substr(0, 4) + time + " RA" + buf + " " + recv + line.substr(20);
    ASSERT_TRUE(log_rows(*s, lines, i)) << "QSO " << i + 1;
    ASSERT_TRUE(cursor_at(*s, 53, 23)) << "QSO " << i + 1 << ": the cursor on Sent";
    if (i == 19) break;
    s->send(kEnter);
    lines.push_back(generated_after(line, i + 2));
    ASSERT_TRUE(log_rows(*s, lines, i + 1)) << "the line generated after QSO " << i + 1;
    ASSERT_TRUE(cursor_at(*s, 30, 23));
  }

  // A block: lines 17 and 18 (0-based 16, 17), columns Call and Received, moved one line down.
  s->send(std::string(kUp) + std::string(kUp) + std::string(kUp));
  ASSERT_TRUE(log_rows(*s, lines, 16));
  s->send(std::string(kRight) + std::string(kF4) + std::string(kRight) + std::string(kDown));
  ASSERT_TRUE(log_rows(*s, lines, 17));
  ASSERT_TRUE(cursor_at(*s, 46, 23)) << "marking keeps the column";
  s->send(std::string(kF4) + std::string(kCtrlDown));
  for (int i : {18, 17}) {  // the lower row first: each takes the Call and Received of the line above
    lines[i].replace(9, 4, lines[i - 1].substr(9, 4));
    lines[i].replace(14, 6, lines[i - 1].substr(14, 6));
  }
  ASSERT_TRUE(log_rows(*s, lines, 18)) << "after the block moved down";
  for (int row : {22, 23})
    for (int col : {34, 37, 43, 48}) {
      Cell c = s->screen().cell(col, row);
      EXPECT_EQ(attr(c.fg, c.bg), attr(1, 15)) << "block cell (" << col << "," << row << ") in blue on white";
    }

  s->send(kF2);
  const std::string path = s->dir() + "/RK3A.log";
  ASSERT_TRUE(s->wait_until([&] { return std::filesystem::exists(path); })) << "F2 wrote no " << path;
  s->send(kF10);
  ASSERT_TRUE(shows(*s, menu_screen({.bar = 4, .open = 0}))) << "F10 puts the menus back";
  s->send(kRight);
  ASSERT_TRUE(shows(*s, menu_screen({.bar = 5, .open = 0})));
  s->send(kEnter);
  auto st = s->wait_exit();
  EXPECT_TRUE(exited_with(st, 0)) << "a saved log ends without a question: " << describe_status(st);
  EXPECT_TRUE(terminal_put_back(*s));

  // The file, byte for byte.
  LogFile f;
  ASSERT_TRUE(read_log(path, &f));
  const std::string& q1 = f.records[0];
  EXPECT_EQ(record_field(q1, 0, 80), padded("Petrov Petr", 53));
  EXPECT_EQ(record_field(q1, 80, 15), "12.05.80");
  EXPECT_EQ(record_field(q1, 95, 50), padded("Moscow", 20));
  EXPECT_EQ(record_field(q1, 145, 10), padded("KMS", 8));
  EXPECT_EQ(record_field(q1, 155, 11), padded("UA3AAA", 9));
  EXPECT_EQ(f.records[1], std::string(166, '\0')) << "member 2 was never keyed";
  EXPECT_EQ(f.records[2], std::string(166, '\0')) << "member 3 was never keyed";
  EXPECT_EQ(f.call, std::string(con::cp866("Позывной      - RK3A ")));
  EXPECT_EQ(f.rezult, std::string(con::cp866("Заявлено очков - 350")));
  EXPECT_EQ(f.position, std::string(con::cp866("Номер позиции   - 12")));
  EXPECT_EQ(f.lines, lines);

  // Restarted in the same directory with the same key, the call sign keyed again loads the log and the
  // menus go on to the editor by themselves, on the last line.
  Session* s2 = start(with_key(s->dir()));
  ASSERT_TRUE(s2);
  ASSERT_TRUE(shows(*s2, menu_screen({})));
  s2->send(kEnter);  // "Open - F3"
  ASSERT_TRUE(cursor_at(*s2, 53, 3));
  s2->send("rk3a");
  s2->send(kEnter);
  EXPECT_TRUE(log_rows(*s2, lines, 19));
  EXPECT_TRUE(text_at(*s2, 38, 3, "RK3A"));
  EXPECT_TRUE(cursor_at(*s2, 30, 23));
  s2->send(kF10);
  ASSERT_TRUE(shows(*s2, menu_screen({.bar = 4, .open = 0})));
  s2->send(kRight);
  s2->send(kEnter);
  EXPECT_TRUE(exited_with(s2->wait_exit(), 0));
}

}  // namespace
}  // namespace e2e
