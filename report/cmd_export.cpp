#include "report/cmd_export.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <ostream>

#include "base/shown_name.h"
#include "report/exit_status.h"
#include "report/export/adif.h"
#include "report/export/cabrillo.h"
#include "report/export/contacts.h"
#include "report/export/csv.h"
#include "report/export/options.h"
#include "report/key_option.h"
#include "report/output_file.h"
#include "report/report_file.h"

namespace report {

namespace {

struct ExportCommandOptions {
  KeyOption key;
  std::string format;
  std::string file;
  std::string output;
  std::string date, mode, band, freq, utc_offset, contest;
  CLI::Option* output_option = nullptr;
  CLI::Option* date_option = nullptr;
  CLI::Option* mode_option = nullptr;
  CLI::Option* band_option = nullptr;
  CLI::Option* freq_option = nullptr;
  CLI::Option* offset_option = nullptr;
  CLI::Option* contest_option = nullptr;
};

bool given(const CLI::Option* o) {
  return o != nullptr && o->count() > 0;
}

// A CLI11 check from a reader of the value: "" when it reads, else the message.
template <typename Read>
CLI::Validator reads(Read read, std::string message) {
  return CLI::Validator(
      [read, message](std::string& value) { return read(value) ? std::string() : value + ": " + message; },
      "");
}

std::string band_names() {
  std::string names;
  for (const Band& b : bands()) names += (names.empty() ? "" : ", ") + std::string(b.name);
  return names;
}

bool contest_name(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (char c : s)
    if (c <= ' ' || c > '~') return false;
  return true;
}

// The options that the two ASCII formats need, and that CSV does not take: a usage error otherwise.
void check_combination(const ExportCommandOptions& o) {
  const bool csv = o.format == "csv";
  const std::pair<const CLI::Option*, const char*> dated[] = {
      {o.date_option, "--date"}, {o.mode_option, "--mode"},         {o.band_option, "--band"},
      {o.freq_option, "--freq"}, {o.offset_option, "--utc-offset"}, {o.contest_option, "--contest"}};
  if (csv) {
    for (const auto& [option, name] : dated)
      if (given(option)) throw CLI::ValidationError(name, "only for --format cabrillo or adif");
    return;
  }
  const std::string why = " for --format " + o.format + " (the log holds no date, band or mode)";
  if (!given(o.date_option)) throw CLI::ValidationError("--date YYYY-MM-DD", "required" + why);
  if (!given(o.mode_option)) throw CLI::ValidationError("--mode CW|SSB|FM|RTTY", "required" + why);
  if (!given(o.band_option) && !given(o.freq_option))
    throw CLI::ValidationError("--band BAND or --freq KHZ", "required" + why);
}

std::time_t created_time() {
  // SOURCE_DATE_EPOCH, where set, makes the output reproducible.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    long long v = std::strtoll(epoch, &end, 10);
    if (*end == '\0' && v >= 0) return static_cast<std::time_t>(v);
  }
  return std::time(nullptr);
}

ExportSettings settings_of(const ExportCommandOptions& o) {
  ExportSettings s;
  s.date = *parse_date(o.date);
  s.mode = *parse_mode(o.mode);
  if (given(o.freq_option)) {
    s.khz = parse_khz(o.freq);
    s.band = band_of_khz(*s.khz);
  } else {
    s.band = parse_band(o.band);
  }
  if (given(o.offset_option)) s.utc_offset = *parse_utc_offset(o.utc_offset);
  s.contest = o.contest;
  return s;
}

int run_export(const ExportCommandOptions& o, std::ostream& out, std::ostream& err) {
  std::optional<logfile::Key> key = take_key(o.key, err);
  if (!key) return kExitTrouble;
  // "-o -" is standard output, as the option's absence is.
  const bool to_file = given(o.output_option) && o.output != "-";
  if (to_file && same_file(o.output, o.file)) {
    err << "logbook-report: " << base::shown_name(o.output)
        << ": is the report file itself; nothing written\n";
    return kExitTrouble;
  }
  ReportFile file = read_report(o.file, *key);
  if (file.fault != ReadFault::none) {
    err << fault_line(file) << '\n';
    return kExitTrouble;
  }
  const logfile::Report& report = file.decoded.report;
  if (file.decoded.fault == logfile::Fault::too_many_lines)
    err << "logbook-report: " << base::shown_name(o.file) << ": " << report.lines.size()
        << " log lines, more than the " << logfile::kMaxLines << " logbook loads\n";
  std::string text;
  LeftOut left_out = count_left_out(report);
  if (o.format == "csv") {
    text = csv_header() + csv_rows(file, true);
  } else {
    ExportSettings settings = settings_of(o);
    ExportLog log = export_log(report, settings.date, settings.utc_offset);
    if (!log.error.empty()) {
      err << "logbook-report: " << base::shown_name(o.file) << ": " << log.error
          << "; nothing written (see logbook-report check)\n";
      return kExitTrouble;
    }
    text = o.format == "cabrillo" ? cabrillo(report, log, settings) : adif(log, settings, created_time());
  }
  if (to_file) {
    std::string error = write_file_replacing(o.output, text);
    if (!error.empty()) {
      err << "logbook-report: " << base::shown_name(o.output) << ": " << error << "; nothing written\n";
      return kExitTrouble;
    }
  } else {
    out << text;
  }
  if (std::string note = left_out_line(o.file, left_out); !note.empty()) err << note << '\n';
  return kExitOk;
}

}  // namespace

Command add_export(CLI::App& parent) {
  auto o = std::make_shared<ExportCommandOptions>();
  CLI::App& app = add_subcommand(
      parent, "export", "Export contacts as Cabrillo, ADIF or CSV",
      "Formats:\n"
      "  cabrillo  Cabrillo 3.0 for a contest sponsor: START-OF-LOG: 3.0, CREATED-BY, CONTEST (--contest), "
      "CALLSIGN (the team's), CATEGORY-OPERATOR: MULTI-OP, CLAIMED-SCORE, OPERATORS (the members' own call "
      "signs), NAME (member 1's full name), one QSO: line per contact (freq, mode, date, time, call and "
      "exchange sent, call and exchange received), END-OF-LOG:\n"
      "  adif      ADIF 3.1.4 (ADI) for a logbook: a header (ADIF_VER, PROGRAMID, PROGRAMVERSION, "
      "CREATED_TIMESTAMP) and per contact CALL, QSO_DATE, TIME_ON, BAND, FREQ (in MHz, with --freq), MODE, "
      "STX_STRING, SRX_STRING, STATION_CALLSIGN, CONTEST_ID (with --contest)\n"
      "  csv       the contact lines: file, team, nn, time, call, received, sent (RFC 4180, UTF-8)\n"
      "Cabrillo and ADIF are ASCII with lines ending in CR LF; Cyrillic is transliterated as in Russian "
      "passports (ICAO Doc 9303). The log holds no date, band or mode: for these two formats give --date, "
      "--mode and --band or --freq. The log's times are taken as UTC unless --utc-offset gives the zone "
      "they were kept in. Lines that are no contact (the empty line, keyword lines) are left out and "
      "counted on standard error. CREATED_TIMESTAMP is the time of the run, or SOURCE_DATE_EPOCH when "
      "set.\n\n"
      "Exit status: 0 when the output was written; 2 when the file cannot be read or decoded, a contact has "
      "no valid time or call, or the output cannot be written (an output file is then left as it was).",
      false);
  add_key_option(app, o->key);
  app.add_option("--format", o->format, wrap_help("Output format: cabrillo, adif or csv"))
      ->required()
      ->check(CLI::IsMember({"cabrillo", "adif", "csv"}))
      ->type_name("FORMAT");
  o->output_option =
      app.add_option("-o,--output", o->output,
                     wrap_help("Write to OUT instead of standard output (\"-\"): a file through a temporary "
                               "file and a rename, keeping its mode; a symlink's target; a device or FIFO "
                               "as it is"))
          ->type_name("OUT");
  o->date_option =
      app.add_option("--date", o->date, wrap_help("The contest's date, YYYY-MM-DD (cabrillo, adif)"))
          ->check(reads(parse_date, "not a date YYYY-MM-DD from 1930 on"))
          ->type_name("YYYY-MM-DD");
  o->mode_option =
      app.add_option("--mode", o->mode,
                     wrap_help("CW, SSB, FM or RTTY; Cabrillo writes CW, PH, FM, RY (cabrillo, adif)"))
          ->check(reads(parse_mode, "not one of CW, SSB, FM, RTTY"))
          ->type_name("MODE");
  o->band_option =
      app.add_option("--band", o->band,
                     wrap_help("The band: " + band_names() +
                               "; Cabrillo's frequency column then holds the band (7000 for 40m, 144 "
                               "for 2m)"))
          ->check(reads(parse_band, "not one of " + band_names()))
          ->type_name("BAND");
  o->freq_option =
      app.add_option(
             "--freq", o->freq,
             wrap_help("The frequency in whole kHz (7012), inside one of the bands; ADIF gets it in MHz"))
          ->check(reads([](const std::string& s) { return parse_khz(s) && band_of_khz(*parse_khz(s)); },
                        "not a frequency in whole kHz inside one of the bands " + band_names()))
          ->type_name("KHZ")
          ->excludes(o->band_option);
  o->offset_option =
      app.add_option("--utc-offset", o->utc_offset,
                     wrap_help("The zone the log's times were kept in, +HH:MM or -HH:MM east of UTC "
                               "(default +00:00: the times are UTC)"))
          ->check(reads(parse_utc_offset, "not an offset +HH:MM or -HH:MM (-12:00 to +14:00)"))
          ->type_name("+HH:MM");
  o->contest_option = app.add_option("--contest", o->contest,
                                     wrap_help("The contest's name for CONTEST and CONTEST_ID (no blanks)"))
                          ->check(reads(contest_name, "not a name of printable ASCII without blanks"))
                          ->type_name("NAME");
  app.add_option("FILE", o->file, wrap_help("The report file (TEAM.log) to export"))
      ->required()
      ->type_name("");
  app.callback([o] { check_combination(*o); });
  return {&app, [o](std::ostream& out, std::ostream& err) { return run_export(*o, out, err); }};
}

}  // namespace report
