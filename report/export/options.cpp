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

// ADIF 3.1.4's band names and edges; Cabrillo 3.0's frequency column writes the band from 50 MHz up by its
// designator, and its CATEGORY-BAND lists each band by name or designator.
constexpr std::array<Band, 23> kBands = {{
    {"160m", "1800", "160M", 1800, 2000},
    {"80m", "3500", "80M", 3500, 4000},
    {"40m", "7000", "40M", 7000, 7300},
    {"20m", "14000", "20M", 14000, 14350},
    {"15m", "21000", "15M", 21000, 21450},
    {"10m", "28000", "10M", 28000, 29700},
    {"6m", "50", "6M", 50000, 54000},
    {"4m", "70", "4M", 70000, 71000},
    {"2m", "144", "2M", 144000, 148000},
    {"1.25m", "222", "222", 222000, 225000},
    {"70cm", "432", "432", 420000, 450000},
    {"33cm", "902", "902", 902000, 928000},
    {"23cm", "1.2G", "1.2G", 1240000, 1300000},
    {"13cm", "2.3G", "2.3G", 2300000, 2450000},
    {"9cm", "3.4G", "3.4G", 3300000, 3500000},
    {"6cm", "5.7G", "5.7G", 5650000, 5925000},
    {"3cm", "10G", "10G", 10000000, 10500000},
    {"1.25cm", "24G", "24G", 24000000, 24250000},
    {"6mm", "47G", "47G", 47000000, 47200000},
    {"4mm", "75G", "75G", 75500000, 81000000},
    {"2.5mm", "122G", "122G", 119980000, 123000000},
    {"2mm", "134G", "134G", 134000000, 149000000},
    {"1mm", "241G", "241G", 241000000, 250000000},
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
  if (text.size() > 9) return std::nullopt;  // 250 GHz, the top of the 1mm band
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
