#include "report/export/formats.h"

#include <array>

#include "report/export/adif.h"
#include "report/export/cabrillo.h"
#include "report/export/contacts.h"
#include "report/export/csv.h"
#include "report/import/import_log.h"

namespace report {

namespace {

using namespace std::string_view_literals;

// The contacts on the settings' date and in UTC, or why they cannot be written.
ExportLog dated_log(const ReportFile& file, const ExportSettings& settings) {
  return export_log(file.decoded.report, settings.date, settings.utc_offset);
}

Written write_cabrillo(const ReportFile& file, const ExportSettings& settings) {
  ExportLog log = dated_log(file, settings);
  if (!log.error.empty()) return {{}, log.error};
  return {cabrillo(file.decoded.report, log, settings), {}};
}

Written write_adif(const ReportFile& file, const ExportSettings& settings) {
  ExportLog log = dated_log(file, settings);
  if (!log.error.empty()) return {{}, log.error};
  return {adif(log, settings, settings.created), {}};
}

Written write_csv(const ReportFile& file, const ExportSettings&) {
  return {csv_header() + csv_rows(file, true), {}};
}

import::Imported read_cabrillo(std::string_view bytes, import::Refused refused){
    return import::import_log(bytes, import::Format::cabrillo, refused);
}  // namespace

import::Imported read_adif(std::string_view bytes, import::Refused refused){
    return import::import_log(bytes, import::Format::adif, refused);
}  // namespace report

constexpr std::array kCabrilloExtensions = {"cbr"sv, "log"sv};
constexpr std::array kAdifExtensions = {"adi"sv, "adif"sv};
constexpr std::array kCsvExtensions = {"csv"sv};

constexpr std::uint32_t kDated = FormatOption::date | FormatOption::mode | FormatOption::band;

const std::array<Format, 3> kFormats = {{
    {"cabrillo", kCabrilloExtensions,
     "Cabrillo 3.0 for a contest sponsor: START-OF-LOG: 3.0, CREATED-BY, CONTEST (--contest, required), "
     "CALLSIGN (the team's), CATEGORY-OPERATOR: MULTI-OP, CATEGORY-BAND (of --band or --freq), "
     "CATEGORY-MODE (--mode), CATEGORY-POWER, CATEGORY-STATION and CATEGORY-TRANSMITTER (--power, "
     "--station, --transmitter), CLAIMED-SCORE, CLUB, LOCATION, GRID-LOCATOR (--club, --location, "
     "--grid-locator), OPERATORS (the members' own call signs), NAME (member 1's full name), EMAIL "
     "(--email), SOAPBOX (--soapbox, once per line), one QSO: line per contact (freq, mode, date, time, "
     "call and exchange sent, call and exchange received), END-OF-LOG:; values as Cabrillo 3.0 lists "
     "them",
     write_cabrillo, kDated | FormatOption::utc_offset | FormatOption::contest | FormatOption::header,
     kDated | FormatOption::contest, read_cabrillo},
    {"adif", kAdifExtensions,
     "ADIF 3.1.4 (ADI) for a logbook: a header (ADIF_VER, PROGRAMID, PROGRAMVERSION, CREATED_TIMESTAMP) "
     "and per contact CALL, QSO_DATE, TIME_ON, BAND, FREQ (in MHz, with --freq), MODE, STX_STRING, "
     "SRX_STRING, STATION_CALLSIGN, CONTEST_ID (with --contest)",
     write_adif, kDated | FormatOption::utc_offset | FormatOption::contest, kDated, read_adif},
    {"csv", kCsvExtensions, "the contact lines: file, team, nn, time, call, received, sent (RFC 4180, UTF-8)",
     write_csv, 0, 0},
}};

}  // namespace

std::span<const Format> formats() {
  return kFormats;
}

std::vector<const Format*> export_formats() {
  std::vector<const Format*> out;
  for (const Format& f : kFormats)
    if (f.write != nullptr) out.push_back(&f);
  return out;
}

std::vector<const Format*> import_formats() {
  std::vector<const Format*> out;
  for (const Format& f : kFormats)
    if (f.read != nullptr) out.push_back(&f);
  return out;
}

const Format* find_format(std::string_view name) {
  for (const Format& f : kFormats)
    if (f.name == name) return &f;
  return nullptr;
}

std::string format_names(const std::vector<const Format*>& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += i + 1 == list.size() ? " or " : ", ";
    out += list[i]->name;
  }
  return out;
}

}  // namespace report
