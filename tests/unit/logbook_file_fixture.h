// What the log file tests share: a private temporary directory as the working directory, the program's
// run data allocated as start-up does, byte-level helpers to write fixture files and read results,
// and a patterned screen to see notices come and go.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "console/alloc.h"
#include "console/conio.h"
#include "console/headless.h"
#include "console/screen.h"
#include "logbook/entry.h"
#include "logbook/file_io.h"
#include "logbook/log.h"
#include "logbook/log_file.h"
#include "logbook/logname.h"
#include "logbook/scramble_key.h"
#include "logbook/startup.h"
#include "logbook/team.h"

namespace logbook_file_test {

using namespace logbook;
using con::screen;

inline constexpr auto kCallText = con::cp866("Позывной      - NONE ");
inline constexpr auto kRezultText = con::cp866("Заявлено очков -  0 ");
inline constexpr auto kPositionText = con::cp866("Номер позиции   - 0 ");

inline std::string read_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A line's first eight bytes XOR the key, the rest as it is: how the line stands in the file.
inline std::string scrambled(const std::string& line, const char* key = g_key.pwd) {
  std::string s = line;
  for (std::size_t k = 0; k < 8 && k < s.size(); ++k) s[k] = static_cast<char>(s[k] ^ key[k]);
  return s;
}

inline std::string record_bytes(const member_rec& r) {
  return std::string(reinterpret_cast<const char*>(&r), 166);
}

// The DOS text form of raw bytes: each LF stored as CR LF.
inline std::string dos(const std::string& s) {
  std::string out;
  for (char ch : s) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

inline member_rec member(const char* name, const char* date, const char* qth, const char* rank,
                         const char* cs) {
  member_rec r{};
  std::strncpy(r.full_name, name, sizeof r.full_name);
  std::strncpy(r.birth_date, date, sizeof r.birth_date);
  std::strncpy(r.qth, qth, sizeof r.qth);
  std::strncpy(r.rank, rank, sizeof r.rank);
  std::strncpy(r.callsign, cs, sizeof r.callsign);
  return r;
}

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/logbook_file_test.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);

    reset_run_state();
    ASSERT_TRUE(allocate_run_data());
    std::strcpy(g_entry.call, kCallText);
    std::strcpy(g_entry.points, kRezultText);
    std::strcpy(g_entry.position, kPositionText);
    std::memset(g_key.pwd, 0, sizeof g_key.pwd);
    std::memcpy(g_key.pwd, kBuiltinKey, 8);
    g_log.count = g_log.line = g_log.column = 0;
    g_log.cursor = g_log.unsaved = 0;
    remember_loaded("", "");
    // A patterned screen, so that a notice left behind or drawn in the wrong place shows.
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x)
        screen().at(x, y) = con::Cell{static_cast<con::u8>('a' + (x * 7 + y) % 26), 0x17};
    before_ = screen().cells;
  }

  void TearDown() override {
    con::fail_allocations_after(-1);
    fail_writes_after(-1);
    free_run_data();
    std::filesystem::current_path(old_cwd_);
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
  }

  // Sets the call sign value (four characters from index 16).
  static void set_call(const char* value4) { std::memcpy(g_entry.call + kCallValue, value4, 4); }

  // Puts lines into the log as the editor would hold them.
  static void set_log(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (g_log.lines[i] == nullptr) g_log.lines[i] = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
      std::memset(g_log.lines[i], 0, sizeof(log_line));
      std::memcpy(g_log.lines[i]->s, lines[i].data(), std::min<std::size_t>(lines[i].size(), 27));
    }
    g_log.count = static_cast<i16>(lines.size());
  }

  static std::string line(int i) { return std::string(g_log.lines[i]->s, 27); }

  // The file as this program writes it: records, the three strings, and the lines as given (already in
  // their file form), each string and line followed by CR LF.
  static std::string file_of(const std::string& records, const std::vector<std::string>& file_lines,
                             const char* cs = kCallText, const char* rz = kRezultText,
                             const char* ps = kPositionText) {
    std::string f = records + cs + "\r\n" + rz + "\r\n" + ps + "\r\n";
    for (const std::string& l : file_lines) f += l + "\r\n";
    return f;
  }

  // The text on screen row y from column x, n cells.
  static std::string row_text(int x, int y, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(screen().at(x + i, y).ch);
    return s;
  }

  // Files in the working directory.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
  std::filesystem::path old_cwd_;
  decltype(screen().cells) before_{};
  con::HeadlessDriver kb;
};

}  // namespace logbook_file_test
