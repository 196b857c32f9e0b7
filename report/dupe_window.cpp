#include "report/dupe_window.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "logfile/line_fields.h"

namespace report {

namespace {

// The four bytes of a Call column as one key; trailing blanks are part of it on both sides alike.
std::uint32_t call_key(const logfile::Line& line) {
  std::string_view c = logfile::field_text(line, 2);
  std::uint32_t k = 0;
  for (char ch : c) k = (k << 8) | static_cast<unsigned char>(ch);
  return k;
}

struct Latest {
  std::size_t line;
  std::optional<int> minutes;
};

}  // namespace

std::vector<Dupe> find_dupes(const logfile::Report& report, int window_minutes) {
  std::vector<Dupe> dupes;
  std::unordered_map<std::uint32_t, Latest> latest;
  latest.reserve(report.lines.size());
  for (std::size_t i = 0; i < report.lines.size(); ++i) {
    const logfile::Line& line = report.lines[i];
    if (!logfile::is_contact(line) || logfile::trim_right(logfile::field_text(line, 2)).empty()) continue;
    std::optional<int> t = logfile::minutes_of_day(logfile::field_text(line, 1));
    auto [it, first] = latest.try_emplace(call_key(line), Latest{i, t});
    if (first) continue;
    const Latest before = it->second;
    it->second = Latest{i, t};
    if (!t || !before.minutes) continue;
    int apart = std::abs(*t - *before.minutes);
    if (apart < window_minutes) dupes.push_back({i, before.line, apart});
  }
  return dupes;
}

}  // namespace report
