// Reports built in memory for the tests of logbook-report: a team that passes the entry check, its
// members' data in CP866, and log lines given as their 27 characters; and the bytes of such a report as a
// .log file, written with a key through the codec.
#pragma once
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp866.h"
#include "logfile/codec.h"
#include "logfile/key.h"
#include "logfile/report.h"

namespace report_test {

inline logfile::Line line(std::string_view text) {
  logfile::Line l;
  std::memset(l.text.data(), ' ', logfile::kLineLen);
  std::memcpy(l.text.data(), text.data(), std::min(text.size(), logfile::kLineLen));
  l.stored_length = text.size();
  return l;
}

inline void set_field(char* field, std::size_t size, std::string_view cp866) {
  std::memset(field, 0, size);
  std::memcpy(field, cp866.data(), std::min(cp866.size(), size));
}

template <std::size_t N>
void set(char (&field)[N], const char* cp866) {
  set_field(field, N, cp866);
}

// Team RK3A, position 5, `points` claimed; member 1 passes the entry check; the lines as given.
inline logfile::Report team(std::initializer_list<std::string_view> lines, int points = -1) {
  logfile::Report r;
  r.call = std::string(con::cp866("Позывной      - RK3A "));
  r.position = std::string(con::cp866("Номер позиции   - 5 "));
  std::string p = std::to_string(points < 0 ? static_cast<int>(lines.size()) : points);
  r.rezult = std::string(con::cp866("Заявлено очков - ")) +
             std::string(3 - std::min<std::size_t>(3, p.size()), ' ') + p;
  set(r.members[0].full_name, con::cp866("Щукин Юрий Ёжиков"));
  set(r.members[0].birth_date, "12.05.80");
  set(r.members[0].qth, con::cp866("Москва"));
  set(r.members[0].rank, con::cp866("КМС"));
  set(r.members[0].callsign, "ua3aaa");
  set(r.members[1].full_name, con::cp866("Жукова Ксения"));
  set(r.members[1].birth_date, "01.02.90");
  set(r.members[1].callsign, "RA3BBB");
  set(r.members[2].full_name, "Smith John");
  for (std::string_view l : lines) r.lines.push_back(line(l));
  return r;
}

inline logfile::Key builtin_key() {
  return logfile::key_of(logfile::kBuiltinKey);
}

inline std::string file_bytes(const logfile::Report& r, const logfile::Key& key = builtin_key()) {
  return logfile::encode(r, key).bytes;
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A fresh directory under /tmp for one test, removed with all it holds at the end.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/logbook-report-test-XXXXXX";
    if (mkdtemp(tmpl) != nullptr) path_ = tmpl;
  }
  ~TempDir() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes a file in the directory; returns its path.
  std::string put(const std::string& name, std::string_view bytes) const {
    write_file(path_ / name, bytes);
    return (path_ / name).string();
  }

  // The names in the directory (or in SUB below it), sorted.
  std::vector<std::string> entries(const std::string& sub = "") const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_ / sub))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace report_test
