// Shared by the robustness tests of the real program: log files built byte by byte (three records, the
// entry strings, lines with their first eight bytes scrambled), and the way from the first screen into
// the log editor of a call sign whose file exists.
#pragma once
#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "logbook/scramble_key.h"
#include "tests/e2e/harness/program_test.h"

namespace robust {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
// A fresh directory under /tmp for one test, and its removal with everything in it.
inline std::string make_dir(const std::string& prefix) {
  std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
  return mkdtemp(tmpl.data()) ? tmpl : std::string();
}
inline void remove_dir(const std::string& dir) {
  std::error_code ec;
  if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}
inline std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// A log as it stands in memory; bytes() is its file.
struct LogFile {
  std::string rec[3] = {std::string(166, '\0'), std::string(166, '\0'), std::string(166, '\0')};
  std::string call = con::cp866("Позывной      - RK3A ").c_str();
  std::string rezult = con::cp866("Заявлено очков - 100").c_str();
  std::string position = con::cp866("Номер позиции   - 5 ").c_str();
  std::vector<std::string> lines;  // 27 bytes each

  // Member 1 passes the entry check: a name of five characters or more and a date with its dots.
  LogFile() {
    set_field(0, 0, "IVANOV PETR");
    set_field(0, 80, "12.05.80");
  }
  void set_field(int member, int offset, const std::string& value) {
    rec[member].replace(offset, value.size(), value);
  }

  // The file in DOS text mode: each LF stored as CR LF; a line's first eight bytes XOR the key unless it
  // begins with a digit (the loader takes such a line as plain).
  std::string bytes(const char* key = logbook::kBuiltinKey) const {
    std::string out;
    auto text = [&](const std::string& s) {
      for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
      }
    };
    for (const std::string& r : rec) text(r);
    for (const std::string* s : {&call, &rezult, &position}) out += *s + "\r\n";
    for (std::string l : lines) {
      if (!(l[0] >= '0' && l[0] <= '9'))
        for (int k = 0; k < 8; ++k) l[k] = static_cast<char>(l[k] ^ key[k]);
      out += l + "\r\n";
    }
    return out;
  }
  // The same lines scrambled with the key, which makes even plain lines scrambled: what a save writes.
  std::string saved_bytes(const char* key = logbook::kBuiltinKey) const {
    std::string out = bytes(key);
    std::size_t at = out.size() - lines.size() * 29;
    for (const std::string& l : lines) {
      for (int k = 0; k < 8; ++k) out[at + k] = static_cast<char>(l[k] ^ key[k]);
      at += 29;
    }
    return out;
  }
};

// A test that runs the real program in a fresh directory of its own under /tmp, removed with everything in
// it when the test ends.
class ProgramInDir : public e2e::ProgramTest {
 protected:
  explicit ProgramInDir(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    dir_ = make_dir(prefix_);
    ASSERT_FALSE(dir_.empty()) << "no directory for " << prefix_;
  }
  void TearDown() override {
    e2e::ProgramTest::TearDown();
    remove_dir(dir_);
  }
  // The program started in the directory.
  e2e::Session* start_in_dir() {
    e2e::Options o = e2e::program_options();
    o.dir = dir_;
    return start(o);
  }

  std::string dir_;

 private:
  std::string prefix_;
};

// "001 1200 UA3A 599001 599001" and so on: n ordinary lines.
inline std::vector<std::string> ordinary_lines(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    char l[64];
    std::snprintf(l, sizeof l, "%03d %02d%02d UA%dA 599%03d 001%03d", i + 1, 12 + i / 60 % 12, i % 60, i % 10,
                  i % 1000, (i + 1) % 1000);
    out.emplace_back(l, 27);
  }
  return out;
}

inline bool editor_shown(e2e::Session& s) {
  return s.screen().row_text(6, 19, 61) == "   NN   Time    Call    Received    Sent   ";
}

// From the first screen: the call sign RK3A keyed in the Заявка pull-down, which loads RK3A.log and opens
// the editor on it.
inline ::testing::AssertionResult open_editor(e2e::Session& s) {
  using namespace e2e::keys;
  if (!s.wait_until([&] { return s.screen().row_text(3, 16, 24) == "Open - F3"; }))
    return ::testing::AssertionFailure() << "no first screen";
  s.send_each({kRight, kRight, kEnter, "R", "K", "3", "A", kEnter});
  if (!s.wait_until([&] { return editor_shown(s); }))
    return ::testing::AssertionFailure() << "the editor did not open";
  s.settle(50);
  return ::testing::AssertionSuccess();
}

}  // namespace robust
