// Shared pieces of the whole-program tests: running logbook_main under the headless console, a picture of
// the screen the menus should show, a private working directory, and log files written by hand.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp866.h"
#include "console/headless.h"
#include "console/keys.h"
#include "console/screen.h"
#include "logbook/entry.h"
#include "logbook/startup.h"
#include "logbook/team.h"

namespace app_test {

inline std::string cp(std::string_view utf8) {
  return con::utf8_to_cp866(utf8);
}

// The test runs in a fresh directory of its own, removed afterwards.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/logbook_app_XXXXXX";
    const char* made = mkdtemp(tmpl);
    EXPECT_NE(made, nullptr);
    path_ = made ? made : "";
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path old_;
};

// Runs the whole program with these arguments; the status is the exit status or the value returned.
inline con::RunEnd run_program(std::vector<std::string> args = {}) {
  std::vector<std::string> all = {"logbook"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : all) argv.push_back(s.data());
  argv.push_back(nullptr);
  int status = -1;
  con::RunEnd end =
      con::run_headless([&] { status = logbook::logbook_main(static_cast<int>(all.size()), argv.data()); });
  if (end.kind == con::RunEnd::kReturned) end.status = status;
  return end;
}

// The text of n cells of row y from column x.
inline std::string row_text(const con::Screen& s, int x, int y, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>(s.at(x + i, y).ch);
  return out;
}

// Text (UTF-8 in the test, CP866 on the screen) at (x, y), every cell in attribute attr.
inline ::testing::AssertionResult text_at(const con::Screen& s, int x, int y, std::string_view utf8,
                                          int attr) {
  std::string want = cp(utf8);
  std::string got = row_text(s, x, y, static_cast<int>(want.size()));
  if (got != want)
    return ::testing::AssertionFailure() << "at (" << x << "," << y << ") found \"" << con::cp866_to_utf8(got)
                                         << "\", expected \"" << utf8 << "\"";
  for (std::size_t i = 0; i < want.size(); ++i) {
    int a = s.at(x + static_cast<int>(i), y).attr;
    if (a != attr)
      return ::testing::AssertionFailure()
             << "attribute " << std::hex << a << " at (" << std::dec << x + static_cast<int>(i) << "," << y
             << "), expected " << std::hex << attr;
  }
  return ::testing::AssertionSuccess();
}

// What the screen should hold, cell by cell.
struct Picture {
  std::array<con::Cell, con::kCols * con::kRows> cells;

  Picture() { fill(1, 1, 80, 25, 176, 0x17); }
  con::Cell& at(int x, int y) { return cells[(y - 1) * con::kCols + (x - 1)]; }
  void fill(int x1, int y1, int x2, int y2, int ch, int attr) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) at(x, y) = {static_cast<con::u8>(ch), static_cast<con::u8>(attr)};
  }
  void text(int x, int y, std::string_view cp866, int attr) {
    for (char ch : cp866) at(x++, y) = {static_cast<con::u8>(ch), static_cast<con::u8>(attr)};
  }
  void recolor(int x, int y, int n, int attr) {
    for (int i = 0; i < n; ++i) at(x + i, y).attr = static_cast<con::u8>(attr);
  }
  void single_box(int x1, int y1, int x2, int y2, int attr) {
    fill(x1 + 1, y1, x2 - 1, y1, 196, attr);
    fill(x1 + 1, y2, x2 - 1, y2, 196, attr);
    fill(x1, y1 + 1, x1, y2 - 1, 179, attr);
    fill(x2, y1 + 1, x2, y2 - 1, 179, attr);
    at(x1, y1) = {218, static_cast<con::u8>(attr)};
    at(x2, y1) = {191, static_cast<con::u8>(attr)};
    at(x1, y2) = {192, static_cast<con::u8>(attr)};
    at(x2, y2) = {217, static_cast<con::u8>(attr)};
  }
};

// The entry strings as they start.
inline const std::string kNoneCall = cp("Позывной      - NONE ");
inline const std::string kZeroPosition = cp("Номер позиции   - 0 ");
inline const std::string kZeroPoints = cp("Заявлено очков -  0 ");

enum Pulldown { kNone = 0, kFile = 1, kTeam = 2, kEntry = 3 };

// The menus over the background: the bar with entry `bar` highlighted and, when `open` names one, that
// pull-down with its entry `current` highlighted. The Заявка pull-down shows the given entry strings.
inline Picture menus(int bar, Pulldown open, int current = 1, const std::string& call = kNoneCall,
                     const std::string& position = kZeroPosition, const std::string& points = kZeroPoints) {
  Picture p;
  p.fill(15, 1, 66, 1, ' ', 0x1E);
  const std::string labels[] = {cp("  Файл  "), cp("  Команда  "), cp("  Заявка  "), cp("  Отчет  "),
                                cp("  Выход  ")};
  const int columns[] = {17, 26, 38, 49, 59};
  for (int i = 0; i < 5; ++i) p.text(columns[i], 1, labels[i], i + 1 == bar ? 0x3F : 0x1E);
  struct Box {
    int l, t, r, b;
    std::vector<std::string> entries;
  };
  Box box{};
  switch (open) {
    case kNone:
      return p;
    case kFile:
      box = {14, 2, 26, 5, {"Open - F3", "Save - F2"}};
      break;
    case kTeam:
      box = {24, 2, 38, 6, {cp(" Участник 1 "), cp(" Участник 2 "), cp(" Участник 3 ")}};
      break;
    case kEntry:
      box = {32, 2, 55, 6, {call, position, points}};
      break;
  }
  p.single_box(box.l, box.t, box.r, box.b, 0x1E);
  p.fill(box.l + 1, box.t + 1, box.r - 1, box.b - 1, ' ', 0x1E);
  for (std::size_t i = 0; i < box.entries.size(); ++i)
    p.text(box.l + 2, box.t + 1 + static_cast<int>(i), box.entries[i], 0x1E);
  p.recolor(box.l + 1, box.t + current, box.r - box.l - 1, 0x3F);
  return p;
}

// Every cell of the screen against the picture; names the first cells that differ.
inline ::testing::AssertionResult shows(const con::Screen& s, const Picture& want) {
  int wrong = 0;
  std::string report;
  for (int y = 1; y <= con::kRows; ++y)
    for (int x = 1; x <= con::kCols; ++x) {
      const con::Cell &g = s.at(x, y), &w = want.cells[(y - 1) * con::kCols + (x - 1)];
      if (g == w) continue;
      if (++wrong <= 5)
        report += std::string("(") + std::to_string(x) + "," + std::to_string(y) +
                  "): " + std::to_string(g.ch) + "/" + std::to_string(g.attr) + " instead of " +
                  std::to_string(w.ch) + "/" + std::to_string(w.attr) + "; ";
    }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " cells differ: " << report;
}

// Records the screen before every key the program reads.
struct Shots {
  std::vector<con::Screen> at;
  void attach(con::HeadlessDriver& kb) {
    kb.on_read = [this](int) { at.push_back(con::screen()); };
  }
};

// A member's data as a log file holds it.
inline logbook::member_rec member(std::string_view name, std::string_view birth, std::string_view qth = "",
                                  std::string_view rank = "", std::string_view callsign = "") {
  logbook::member_rec m{};
  auto put = [](char* dst, std::size_t size, std::string_view utf8) {
    std::string v = cp(utf8);
    std::memcpy(dst, v.data(), std::min(v.size(), size - 1));
  };
  put(m.full_name, sizeof m.full_name, name);
  put(m.birth_date, sizeof m.birth_date, birth);
  put(m.qth, sizeof m.qth, qth);
  put(m.rank, sizeof m.rank, rank);
  put(m.callsign, sizeof m.callsign, callsign);
  return m;
}

// A log file written by hand in the file's format: three records, the three entry strings and the lines,
// each string and line ended by CR LF. Lines that start with a digit are stored plain.
struct LogFile {
  logbook::member_rec q[3] = {member("Иванов Иван Иванович", "12.05.80"), {}, {}};
  std::string call = cp("Позывной      - RK3A ");
  std::string points = cp("Заявлено очков - 120");
  std::string position = cp("Номер позиции   - 7 ");
  std::vector<std::string> lines = {"001 1200 UA1A 599001 599001", "002 1201 UA3B 599002 599002"};

  std::string bytes() const {
    std::string out(reinterpret_cast<const char*>(q), sizeof q);
    for (const std::string* s : {&call, &points, &position}) out += *s + "\r\n";
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
  }
  void write(const std::string& name) const { std::ofstream(name, std::ios::binary) << bytes(); }
};

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace app_test
