#include "report/export/formats.h"

#include <array>

#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "logfile/line_check.h"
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

// The contact lines whose time is earlier than the contact's before them, by the check's own rule, read
// on the QSO lines written (a keyword line or the empty line, left out, is no line before); a sponsor's
// robot may take them for a log put in order afterwards, so the export names them. They stay in the
// log's order: the serials are the evidence of the order the contacts were made in.
std::vector<std::string> times_out_of_order(const logfile::Report& report) {
  std::vector<std::string> out;
  const logfile::Line* before = nullptr;  // the contact before
  for (std::size_t i = 0; i < report.lines.size(); ++i) {
    const logfile::Line& line = report.lines[i];
    if (!logfile::is_contact(line)) continue;
    if (before != nullptr)
      for (const logfile::LineFinding& f : logfile::check_line(i, line, before))
        if (f.fault == logfile::LineFault::time_earlier)
          out.push_back(base::format(_("line %zu: %s; written in the log's order (warning)"), i + 1,
                                     f.message.c_str()));
    before = &line;
  }
  return out;
}

Written write_cabrillo(const ReportFile& file, const ExportSettings& settings) {
  ExportLog log = dated_log(file, settings);
  if (!log.error.empty()) return {{}, log.error, {}};
  return {cabrillo(file.decoded.report, log, settings), {}, times_out_of_order(file.decoded.report)};
}

Written write_adif(const ReportFile& file, const ExportSettings& settings) {
  ExportLog log = dated_log(file, settings);
  if (!log.error.empty()) return {{}, log.error, {}};
  return {adif(log, settings, settings.created), {}, {}};
}

Written write_csv(const ReportFile& file, const ExportSettings& settings) {
  return {
      (settings.bom ? std::string(kUtf8Bom) : std::string()) + csv_header() + csv_rows(file, true), {}, {}};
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
constexpr std::array kJsonExtensions = {"json"sv};

constexpr std::uint32_t kDated = FormatOption::date | FormatOption::mode | FormatOption::band;

const std::array<Format, 4> kFormats = {{
    {"cabrillo", kCabrilloExtensions,
     N_("Cabrillo 3.0 for a contest sponsor: START-OF-LOG: 3.0, CREATED-BY, CONTEST (--contest, required), "
        "CALLSIGN (the team's), CATEGORY-OPERATOR: MULTI-OP, CATEGORY-BAND (of --band or --freq), "
        "CATEGORY-MODE (--mode), CATEGORY-POWER, CATEGORY-STATION and CATEGORY-TRANSMITTER (--power, "
        "--station, --transmitter), CLAIMED-SCORE, CLUB, LOCATION, GRID-LOCATOR (--club, --location, "
        "--grid-locator), OPERATORS (the members' own call signs), NAME (member 1's full name), EMAIL "
        "(--email), SOAPBOX (--soapbox, once per line), one QSO: line per contact (freq, mode, date, time, "
        "call and exchange sent, call and exchange received), END-OF-LOG:; values as Cabrillo 3.0 lists "
        "them"),
     write_cabrillo, kDated | FormatOption::utc_offset | FormatOption::contest | FormatOption::header,
     kDated | FormatOption::contest, read_cabrillo},
    {"adif", kAdifExtensions,
     N_("ADIF 3.1.4 (ADI) for a logbook: a header (ADIF_VER, PROGRAMID, PROGRAMVERSION, CREATED_TIMESTAMP) "
        "and per contact CALL, QSO_DATE, TIME_ON, BAND, FREQ (in MHz, with --freq), MODE, STX_STRING, "
        "SRX_STRING, STATION_CALLSIGN, CONTEST_ID (with --contest)"),
     write_adif, kDated | FormatOption::utc_offset | FormatOption::contest, kDated, read_adif},
    {"csv", kCsvExtensions,
     N_("the contact lines: file, team, nn, time, call, received, sent (RFC 4180, UTF-8; with --bom a "
        "byte-order mark first, for spreadsheets)"),
     write_csv, static_cast<std::uint32_t>(FormatOption::bom), 0},
    // Written by show --format json; export writes none, and writes no other format into a .json file.
    {"json", kJsonExtensions, N_("JSON lines of show --format json"), nullptr, 0, 0},
}};

bool same_extension(std::string_view a, std::string_view b) {
  return same_letters(a, b);
}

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

std::string format_names(const std::vector<const Format*>& list, const base::Tr& tr) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += i + 1 == list.size() ? tr(" or ") : ", ";
    out += list[i]->name;
  }
  return out;
}

const Format* format_of_file_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return nullptr;  // no extension, or a dot file
  const std::string_view ext = name.substr(dot + 1);
  for (const Format& f : kFormats)
    for (std::string_view e : f.extensions)
      if (same_extension(ext, e)) return &f;
  return nullptr;
}

OutputName output_name(std::string_view pattern, const Format& format) {
  OutputName out;
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern[i] != '{') {
      out.path += pattern[i++];
      continue;
    }
    const std::size_t close = pattern.find('}', i);
    const std::string_view word =
        close == std::string_view::npos ? pattern.substr(i) : pattern.substr(i, close - i + 1);
    if (word == "{format}") {
      out.path += format.name;
    } else if (word == "{ext}") {
      out.path += format.extensions.front();
    } else {
      return {{}, base::format(_("\"%s\" is neither {format} nor {ext}"), base::shown_name(word).c_str())};
    }
    i += word.size();
  }
  return out;
}

}  // namespace report
