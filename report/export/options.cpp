#include "report/export/options.h"

#include <array>

#include "logfile/line_fields.h"

namespace report {

namespace {

constexpr std::array<ModeNames, 4> kModes = {{
    {Mode::cw, "CW", "CW", "CW"},
    {Mode::ssb, "SSB", "PH", "SSB"},
    {Mode::fm, "FM", "FM", "FM"},
    {Mode::rtty, "RTTY", "RY", "RTTY"},
}};

constexpr std::array<Band, 8> kBands = {{
    {"160m", "1800", 1800, 2000},
    {"80m", "3500", 3500, 4000},
    {"40m", "7000", 7000, 7300},
    {"20m", "14000", 14000, 14350},
    {"15m", "21000", 21000, 21450},
    {"10m", "28000", 28000, 29700},
    {"6m", "50", 50000, 54000},
    {"2m", "144", 144000, 148000},
}};

constexpr int kFirstYear = 1930;  // ADIF takes no earlier date

}  // namespace

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  return true;
}

std::span<const ModeNames> modes() {
  return kModes;
}

const ModeNames& mode_names(Mode mode) {
  return kModes[static_cast<std::size_t>(mode)];
}

std::optional<Mode> parse_mode(std::string_view text) {
  for (const ModeNames& m : kModes)
    if (same_letters(text, m.option)) return m.mode;
  return std::nullopt;
}

std::span<const Band> bands() {
  return kBands;
}

const Band* parse_band(std::string_view text) {
  for (const Band& b : kBands)
    if (same_letters(text, b.name)) return &b;
  return nullptr;
}

const Band* band_of_khz(int khz) {
  for (const Band& b : kBands)
    if (khz >= b.low_khz && khz <= b.high_khz) return &b;
  return nullptr;
}

std::optional<int> parse_khz(std::string_view text) {
  if (text.size() > 7) return std::nullopt;
  return logfile::digits_value(text);
}

std::optional<std::chrono::year_month_day> parse_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto y = logfile::digits_value(text.substr(0, 4));
  auto m = logfile::digits_value(text.substr(5, 2));
  auto d = logfile::digits_value(text.substr(8, 2));
  if (!y || !m || !d || *y < kFirstYear) return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year(*y), std::chrono::month(static_cast<unsigned>(*m)),
                                   std::chrono::day(static_cast<unsigned>(*d))};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::optional<int> parse_utc_offset(std::string_view text) {
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
  auto hh = logfile::digits_value(text.substr(1, 2));
  auto mm = logfile::digits_value(text.substr(4, 2));
  if (!hh || !mm || *mm > 59) return std::nullopt;
  int minutes = (*hh * 60 + *mm) * (text[0] == '-' ? -1 : 1);
  if (minutes < -12 * 60 || minutes > 14 * 60) return std::nullopt;
  return minutes;
}

}  // namespace report
