// What the exports need beside the log, which holds neither date, band nor mode: the values of --date,
// --mode, --band, --freq and --utc-offset, each read from its text with nullopt for a bad value.
#pragma once
#include <chrono>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// c in capitals when it is a Latin letter.
char ascii_upper(char c);
// Whether a and b are the same text with Latin letters in upper or lower case alike: how every option
// value the exports list is matched.
bool same_letters(std::string_view a, std::string_view b);

enum class Mode { cw, ssb, fm, rtty };

struct ModeNames {
  Mode mode;
  std::string_view option;    // as --mode takes it
  std::string_view cabrillo;  // Cabrillo's mo column
  std::string_view adif;      // ADIF's MODE
};

// CW, SSB, FM, RTTY; written as Cabrillo's CW, PH, FM, RY and ADIF's CW, SSB, FM, RTTY.
std::span<const ModeNames> modes();
const ModeNames& mode_names(Mode mode);
std::optional<Mode> parse_mode(std::string_view text);  // upper or lower case

struct Band {
  std::string_view name;      // ADIF's BAND and --band: "40m"
  std::string_view cabrillo;  // Cabrillo's frequency column for the band alone: "7000", "144", "1.2G"
  std::string_view category;  // Cabrillo's CATEGORY-BAND: "40M", "2M", "432"
  int low_khz, high_khz;      // the band's edges
  // From 50 MHz up Cabrillo's frequency column holds the band's designator, never the frequency.
  bool designated() const { return low_khz >= 50000; }
};

// The contest bands 160m, 80m, 40m, 20m, 15m and 10m, and every band from 6m up to 1mm.
std::span<const Band> bands();
const Band* parse_band(std::string_view text);  // "40m" or "40M"; null for no such band
const Band* band_of_khz(int khz);               // the band holding a frequency; null for none

// A frequency in whole kHz ("7012"), up to 9 digits.
std::optional<int> parse_khz(std::string_view text);

// A calendar date YYYY-MM-DD that exists, from 1930 on (ADIF takes no earlier one).
std::optional<std::chrono::year_month_day> parse_date(std::string_view text);

// +HH:MM or -HH:MM, from -12:00 to +14:00, as minutes east of UTC.
std::optional<int> parse_utc_offset(std::string_view text);

// What the two formats write beside each contact, once the options are read.
struct ExportSettings {
  std::chrono::year_month_day date{};
  int utc_offset = 0;  // minutes east of UTC
  Mode mode = Mode::cw;
  const Band* band = nullptr;  // the --band, or the band of the --freq
  std::optional<int> khz;      // the --freq
  std::string contest;         // the --contest, in capitals; empty when not given
  // Cabrillo's header beside the contacts, each as the log writes it; empty when not given.
  std::string power, station, transmitter;  // CATEGORY-POWER, -STATION, -TRANSMITTER
  std::string club, location, grid_locator, email;
  std::vector<std::string> soapbox;  // one SOAPBOX: line each
  std::time_t created = 0;           // the run's time: ADIF's CREATED_TIMESTAMP
  bool bom = false;                  // CSV: a UTF-8 byte-order mark first
};

}  // namespace report
