// The globals of a run, set up so that the editor, the block and the duplicate check can be driven without
// the menus (see passing_run.h), log lines added by hand, and a temporary working directory for the log
// files.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/alloc.h"
#include "console/headless.h"
#include "console/keys.h"
#include "console/screen.h"
#include "logbook/block.h"
#include "logbook/dupe.h"
#include "logbook/editor.h"
#include "logbook/entry.h"
#include "logbook/log.h"
#include "logbook/log_file.h"
#include "logbook/scramble_key.h"
#include "logbook/startup.h"
#include "logbook/team.h"
#include "myio1/cells.h"
#include "myio1/keyqueue.h"
#include "tests/headless/passing_run.h"

namespace edtest {

// A log line from its five columns: "001", "1200", "UA1A", "000001", "000001".
inline std::string line_of(const char* nn, const char* time, const char* call, const char* recv,
                           const char* sent) {
  std::string s = std::string(nn) + " " + time + " " + call + " " + recv + " " + sent;
  EXPECT_EQ(s.size(), 27u) << s;
  return s;
}

// The key of a typed character.
constexpr con::u16 ch(char c) {
  return static_cast<con::u16>(static_cast<unsigned char>(c));
}

// The status line's row, columns 2 to 79, as the screen shows it.
inline std::string row4(const con::Screen& s) {
  std::string row;
  for (int x = 2; x <= 79; ++x) row += static_cast<char>(s.at(x, 4).ch);
  return row;
}

inline std::string text(int i) {
  return std::string(logbook::g_log.lines[i]->s, 27);
}
inline std::string col(int i, int j) {
  return std::string(logbook::g_log.lines[i]->s + logbook::txt[j], logbook::wid[j] + 1);
}

class LogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    con::fail_allocations_after(-1);
    std::string err;
    ASSERT_TRUE(start_passing_run(&err)) << err;
  }
  void TearDown() override {
    con::fail_allocations_after(-1);
    logbook::free_run_data();
  }

  // Appends a line to the log.
  void add(const std::string& s) {
    using namespace logbook;
    auto* l = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
    std::memcpy(l->s, s.data(), 27);
    g_log.lines[g_log.count++] = l;
  }
  // A log of n lines: numbers from 1, time 1200, call UA1A, received and sent with serials that rise.
  void make_log(int n) {
    for (int i = 0; i < n; ++i) {
      char nn[4], ser[4];
      std::snprintf(nn, sizeof nn, "%03d", (i + 1) % 1000);
      std::snprintf(ser, sizeof ser, "%03d", (i + 1) % 1000);
      add(line_of(nn, "1200", "UA1A", (std::string("045") + ser).c_str(),
                  (std::string("100") + ser).c_str()));
    }
  }
};

// The editor under the headless driver, in its own working directory.
class EditorFixture : public LogFixture {
 protected:
  using u16 = con::u16;

  void SetUp() override {
    char tmpl[] = "/tmp/logbook-editor-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    LogFixture::SetUp();
    myio1::reset_toolkit();
  }
  void TearDown() override {
    LogFixture::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Runs the editor on the keys given so far; the screen stays as the editor left it when the keys run out.
  con::RunEnd run() {
    return con::run_headless([this] { result_ = logbook::edit(); });
  }
  con::RunEnd run(std::initializer_list<u16> keys) {
    kb.keys(keys);
    return run();
  }

  // The editing position before each key is read (the last one when the keys have run out).
  struct Snap {
    int point, field, cur, x, y;
  };
  std::vector<Snap> snaps;
  void record() {
    kb.on_read = [this](int) {
      const con::Screen& s = con::screen();
      snaps.push_back({logbook::g_log.line, logbook::g_log.column, logbook::g_log.cursor, s.cur_x, s.cur_y});
    };
  }

  // The cell (x, y) of the screen.
  static const con::Cell& at(int x, int y) { return con::screen().at(x, y); }
  static std::string row_text(int x, int y, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s += static_cast<char>(at(x + i, y).ch);
    return s;
  }
  // Where the cursor stands: the column it is in and the index inside it, from the screen cursor.
  static int cursor_x() { return con::screen().cur_x; }
  static int cursor_y() { return con::screen().cur_y; }
  static int cursor_col_x(int field, int cur) { return 20 + logbook::win[field] + cur; }

  con::HeadlessDriver kb;
  con::i16 result_ = 0x7777;
  std::string dir_;
};

}  // namespace edtest
