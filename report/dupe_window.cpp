#include "report/dupe_window.h"

#include <cstdlib>
#include <string_view>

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

}  // namespace

DupeWindow::DupeWindow(std::size_t lines, int window_minutes) : window_(window_minutes) {
  while ((std::size_t{1} << bits_) < lines + lines / 2 + 2) ++bits_;
  slots_.resize(std::size_t{1} << bits_);
}

DupeWindow::Slot& DupeWindow::slot_of(std::uint32_t call) {
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = ((call * 0x9E3779B1u) >> (32 - bits_)) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.call == 0 || s.call == call) return s;
  }
}

std::optional<Dupe> DupeWindow::next_contact(std::size_t i, const logfile::Line& line,
                                             std::optional<int> minutes) {
  if (logfile::trim_right(logfile::field_text(line, 2)).empty()) return std::nullopt;
  std::uint32_t call = call_key(line);
  Slot& slot = slot_of(call);
  const Slot before = slot;
  slot = {call, static_cast<std::uint32_t>(i), static_cast<std::int16_t>(minutes ? *minutes : -1)};
  if (before.call == 0 || !minutes || before.minutes < 0) return std::nullopt;
  int apart = std::abs(*minutes - before.minutes);
  if (apart >= window_) return std::nullopt;
  return Dupe{i, before.line, apart};
}

std::vector<Dupe> find_dupes(const logfile::Report& report, int window_minutes) {
  std::vector<Dupe> dupes;
  DupeWindow window(report.lines.size(), window_minutes);
  for (std::size_t i = 0; i < report.lines.size(); ++i) {
    const logfile::Line& line = report.lines[i];
    if (!logfile::is_contact(line)) continue;
    if (auto d = window.next_contact(i, line, logfile::minutes_of_day(logfile::field_text(line, 1))))
      dupes.push_back(*d);
  }
  return dupes;
}

}  // namespace report
