#include "report/cmd_export.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/config_file.h"
#include "report/exit_status.h"
#include "report/export/cabrillo_header.h"
#include "report/export/contacts.h"
#include "report/export/formats.h"
#include "report/export/options.h"
#include "report/key_option.h"
#include "report/output_file.h"
#include "report/report_file.h"
#include "report/value_checks.h"

namespace report {

namespace {

struct ExportCommandOptions {
  KeyOption key;
  std::string format;
  std::string file;
  std::string output;
  std::string date, mode, band, freq, utc_offset, contest;
  std::string power, station, transmitter, club, location, grid_locator, email;
  std::vector<std::string> soapbox;
  bool bom = false;
  CLI::Option* output_option = nullptr;
  CLI::Option* bom_option = nullptr;
  CLI::Option* date_option = nullptr;
  CLI::Option* mode_option = nullptr;
  CLI::Option* band_option = nullptr;
  CLI::Option* freq_option = nullptr;
  CLI::Option* offset_option = nullptr;
  CLI::Option* contest_option = nullptr;
  std::vector<std::pair<CLI::Option*, const char*>> cabrillo_options;  // Cabrillo's header alone
};

bool given(const CLI::Option* o) {
  return o != nullptr && o->count() > 0;
}

// Given on the command line, not taken from the config file: a config file holds the values of every
// format, and the options another format takes are passed over there.
bool typed(const CLI::App& app, const CLI::Option* o) {
  return given(o) && !from_config_file(app, o);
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

// An option of export and the formats it is for.
struct Gate {
  FormatOption kind;
  const CLI::Option* option;
  const char* name;
};

std::vector<Gate> gates(const ExportCommandOptions& o) {
  std::vector<Gate> all = {{FormatOption::date, o.date_option, "--date"},
                           {FormatOption::mode, o.mode_option, "--mode"},
                           {FormatOption::band, o.band_option, "--band"},
                           {FormatOption::band, o.freq_option, "--freq"},
                           {FormatOption::utc_offset, o.offset_option, "--utc-offset"},
                           {FormatOption::contest, o.contest_option, "--contest"}};
  for (const auto& [option, name] : o.cabrillo_options) all.push_back({FormatOption::header, option, name});
  all.push_back({FormatOption::bom, o.bom_option, "--bom"});
  return all;
}

// A value a format needs: how the command line and the config file give it, and why it is needed.
struct Need {
  FormatOption kind;
  const char* option;
  const char* key;
  const char* why;
};

constexpr Need kNeeds[] = {
    {FormatOption::date, "--date YYYY-MM-DD", "date = YYYY-MM-DD", N_("the log holds no date, band or mode")},
    {FormatOption::mode, "--mode CW|SSB|FM|RTTY", N_("mode = MODE"),
     N_("the log holds no date, band or mode")},
    {FormatOption::band, N_("--band BAND or --freq KHZ"), N_("band = BAND"),
     N_("the log holds no date, band or mode")},
    {FormatOption::contest, N_("--contest NAME"), N_("contest = NAME"), N_("its CONTEST: line")},
};

bool given_kind(const ExportCommandOptions& o, FormatOption kind) {
  for (const Gate& g : gates(o))
    if (g.kind == kind && given(g.option)) return true;
  return false;
}

// The formats that take an option, for a message: "cabrillo or adif".
std::string takers(FormatOption kind) {
  std::vector<const Format*> list;
  for (const Format* f : export_formats())
    if (has(f->takes, kind)) list.push_back(f);
  return format_names(list, base::Tr::locale());
}

// The options the format does not take, given on the command line, and a required value missing: a
// usage error.
void check_combination(const ExportCommandOptions& o, const CLI::App& app) {
  const Format& format = *find_format(o.format);
  for (const Gate& g : gates(o))
    if (!has(format.takes, g.kind) && typed(app, g.option))
      throw CLI::ValidationError(g.name, base::format(_("only for --format %s"), takers(g.kind).c_str()));
  std::vector<const Need*> missing;
  for (const Need& n : kNeeds)
    if (has(format.needs, n.kind) && !given_kind(o, n.kind)) missing.push_back(&n);
  if (missing.empty()) return;
  const std::string file = config_file_name(app);
  if (missing.size() == 1)
    throw CLI::ValidationError(
        _(missing[0]->option),
        base::format(_("required for --format %s (%s); or %s in the [export] section of %s"),
                     std::string(format.name).c_str(), _(missing[0]->why), _(missing[0]->key), file.c_str()));
  // All of them in one message, so that one run tells what the format needs.
  std::string options, keys, whys;
  for (const Need* n : missing) {
    options += (options.empty() ? "" : ", ") + std::string(_(n->option));
    keys += (keys.empty() ? "" : ", ") + std::string(_(n->key));
    if (whys.find(_(n->why)) == std::string::npos)
      whys += (whys.empty() ? "" : "; ") + std::string(_(n->why));
  }
  // Two values at least, so the English takes one form; Russian takes three.
  throw CLI::ValidationError(
      base::format(base::Tr::locale().plural("--format %s needs %zu values (%s): %s; give them on the "
                                             "command line, or as %s in the [export] section of %s",
                                             "--format %s needs %zu values (%s): %s; give them on the "
                                             "command line, or as %s in the [export] section of %s",
                                             static_cast<unsigned long>(missing.size())),
                   std::string(format.name).c_str(), missing.size(), whys.c_str(), options.c_str(),
                   keys.c_str(), file.c_str()));
}

// A Cabrillo option's value as the log writes it, read once more after CLI11 checked it.
template <typename Read>
std::string as_written(const CLI::Option* o, const std::string& value, Read read) {
  return given(o) ? std::string(*read(value)) : std::string();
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

// The options given, read once more after CLI11 checked them.
ExportSettings settings_of(const ExportCommandOptions& o) {
  ExportSettings s;
  if (given(o.date_option)) s.date = *parse_date(o.date);
  if (given(o.mode_option)) s.mode = *parse_mode(o.mode);
  if (given(o.freq_option)) {
    s.khz = parse_khz(o.freq);
    s.band = band_of_khz(*s.khz);
  } else if (given(o.band_option)) {
    s.band = parse_band(o.band);
  }
  if (given(o.offset_option)) s.utc_offset = *parse_utc_offset(o.utc_offset);
  if (given(o.contest_option)) s.contest = *cabrillo_contest(o.contest);
  auto list = [](CabrilloList l) { return [l](const std::string& v) { return cabrillo_value(l, v); }; };
  const auto& c = o.cabrillo_options;
  s.power = as_written(c[0].first, o.power, list(CabrilloList::power));
  s.station = as_written(c[1].first, o.station, list(CabrilloList::station));
  s.transmitter = as_written(c[2].first, o.transmitter, list(CabrilloList::transmitter));
  s.club = as_written(c[3].first, o.club, cabrillo_text);
  s.location = as_written(c[4].first, o.location, cabrillo_text);
  s.grid_locator = as_written(c[5].first, o.grid_locator, cabrillo_grid_locator);
  s.email = as_written(c[6].first, o.email, cabrillo_email);
  for (const std::string& line : o.soapbox) s.soapbox.push_back(*cabrillo_text(line));
  s.created = created_time();
  s.bom = o.bom;
  return s;
}

int run_export(const ExportCommandOptions& o, std::ostream& out, std::ostream& err) {
  std::optional<logfile::Key> key = take_key(o.key, err);
  if (!key) return kExitTrouble;
  const Format& format = *find_format(o.format);
  // "-o -" is standard output, as the option's absence is.
  const bool to_file = given(o.output_option) && o.output != "-";
  OutputName output = output_name(o.output, format);
  if (to_file && !output.error.empty()) {
    err << "logbook-report: --output " << base::shown_name(o.output) << ": " << output.error
        << _("; nothing written") << "\n";
    return kExitTrouble;
  }
  // One config file serves every format through {ext}; a fixed name must not take another format's
  // output, as RK3A.cbr would take ADIF.
  if (const Format* named = to_file ? format_of_file_name(output.path) : nullptr;
      named != nullptr && named != &format) {
    err << "logbook-report: " << base::shown_name(output.path) << ": "
        << base::format(
               _("the name of a %s file, and --format %s was asked for; nothing written (name it for "
                 "%s, such as .%s, or give -o or output = NAME.{ext} for every format)"),
               std::string(named->name).c_str(), std::string(format.name).c_str(),
               std::string(format.name).c_str(), std::string(format.extensions.front()).c_str())
        << "\n";
    return kExitTrouble;
  }
  if (to_file && same_file(output.path, o.file)) {
    err << "logbook-report: " << base::shown_name(output.path)
        << _(": is the report file itself; nothing written") << "\n";
    return kExitTrouble;
  }
  ReportFile file = read_report(o.file, *key);
  if (file.fault != ReadFault::none) {
    err << fault_line(file) << '\n';
    return kExitTrouble;
  }
  const logfile::Report& report = file.decoded.report;
  if (file.decoded.fault == logfile::Fault::too_many_lines)
    err << "logbook-report: " << base::shown_name(o.file) << ": "
        << base::format(_("%zu log lines, more than the %zu logbook loads"), report.lines.size(),
                        static_cast<std::size_t>(logfile::kMaxLines))
        << "\n";
  LeftOut left_out = count_left_out(report);
  Written written = format.write(file, settings_of(o));
  if (!written.error.empty()) {
    err << "logbook-report: " << base::shown_name(o.file) << ": " << written.error
        << _("; nothing written (see logbook-report check)") << "\n";
    return kExitTrouble;
  }
  const std::string& text = written.text;
  if (to_file) {
    std::string error = write_file_replacing(output.path, text);
    if (!error.empty()) {
      err << "logbook-report: " << base::shown_name(output.path) << ": " << error << _("; nothing written")
          << "\n";
      return kExitTrouble;
    }
    // Temporaries of exports killed half-way, once older than a minute (a younger one may be running).
    const std::string dir = std::filesystem::path(output.path).parent_path().string();
    if (!descriptor_named(output.path))
      remove_stale_temporaries(dir.empty() ? "." : dir, std::time(nullptr) - 60);
  } else {
    out << text;
  }
  for (const std::string& w : written.warnings)
    err << "logbook-report: " << base::shown_name(o.file) << ": " << w << '\n';
  if (std::string note = left_out_line(o.file, left_out); !note.empty()) err << note << '\n';
  return kExitOk;
}

// The options of Cabrillo's header alone, each checked against Cabrillo 3.0's list or form.
void add_cabrillo_options(CLI::App& app, ExportCommandOptions& o) {
  auto listed = [&](const char* name, std::string& value, CabrilloList list, const char* what) {
    const std::string values = cabrillo_value_list(list);
    CLI::Option* option =
        app.add_option(name, value,
                       wrap_help(base::format(_("%s for %s: %s (cabrillo)"), _(what),
                                              std::string(cabrillo_tag(list)).c_str(), values.c_str())))
            ->check(reads([list](const std::string& v) { return cabrillo_value(list, v); },
                          base::format(_("not one of Cabrillo 3.0's %s values %s"),
                                       std::string(cabrillo_tag(list)).c_str(), values.c_str())))
            ->type_name(N_("VALUE"));
    o.cabrillo_options.push_back({option, name});
  };
  listed("--power", o.power, CabrilloList::power, N_("The station's power"));
  listed("--station", o.station, CabrilloList::station, N_("The kind of station"));
  listed("--transmitter", o.transmitter, CabrilloList::transmitter, N_("The transmitters used"));
  auto text = [&](const char* name, std::string& value, const char* help) {
    CLI::Option* option = app.add_option(name, value, wrap_help(_(help)))
                              ->check(reads(cabrillo_text, _("not a text of printable ASCII and Cyrillic")))
                              ->type_name(N_("TEXT"));
    o.cabrillo_options.push_back({option, name});
  };
  text("--club", o.club, N_("The club for CLUB, Cyrillic transliterated (cabrillo)"));
  text("--location", o.location,
       N_("The station's location for LOCATION, as the contest's rules ask (cabrillo)"));
  o.cabrillo_options.push_back(
      {app.add_option("--grid-locator", o.grid_locator,
                      wrap_help(_("The Maidenhead locator for GRID-LOCATOR: KO85 or KO85ts (cabrillo)")))
           ->check(reads(cabrillo_grid_locator, _("not a Maidenhead locator such as KO85 or KO85ts")))
           ->type_name(N_("LOCATOR")),
       "--grid-locator"});
  o.cabrillo_options.push_back(
      {app.add_option("--email", o.email, wrap_help(_("The address for EMAIL (cabrillo)")))
           ->check(reads(cabrillo_email, _("not an e-mail address local@domain")))
           ->type_name(N_("ADDRESS")),
       "--email"});
  o.cabrillo_options.push_back(
      {app.add_option(
              "--soapbox", o.soapbox,
              wrap_help(_("A line for SOAPBOX, the team's comment; repeat it for more lines (cabrillo)")))
           ->check(reads(cabrillo_text, _("not a text of printable ASCII and Cyrillic")))
           ->type_name(N_("TEXT"))
           ->allow_extra_args(false),
       "--soapbox"});
}

// ".cbr or .log, .adi or .adif, .csv, .json": every format's extensions.
std::string extension_list() {
  std::string list;
  for (const Format& f : formats()) {
    list += list.empty() ? "" : ", ";
    for (std::size_t i = 0; i < f.extensions.size(); ++i)
      list += (i == 0 ? std::string(".") : _(" or ") + std::string(".")) + std::string(f.extensions[i]);
  }
  return list;
}

// "Formats:" and a line per format the export writes.
std::string formats_help() {
  std::string help = std::string(_("Formats:")) + "\n";
  std::size_t width = 0;
  for (const Format* f : export_formats()) width = std::max(width, f->name.size());
  for (const Format* f : export_formats())
    help += "  " + std::string(f->name) + std::string(width + 2 - f->name.size(), ' ') +
            _(std::string(f->help).c_str()) + "\n";
  return help;
}

}  // namespace

Command add_export(CLI::App& parent) {
  auto o = std::make_shared<ExportCommandOptions>();
  CLI::App& app = add_subcommand(
      parent, "export", _("Export contacts as Cabrillo, ADIF or CSV"),
      formats_help() +
          _("Cabrillo and ADIF are ASCII with lines ending in CR LF; Cyrillic is transliterated as in "
            "Russian "
            "passports (ICAO Doc 9303). The log holds no date, band or mode: for these two formats give "
            "--date, --mode and --band or --freq; all that are missing are named at once. Cabrillo's "
            "frequency column holds the kHz of --freq below 50 MHz, else the band (7000 for 40m; 50, 144, "
            "432, 1.2G from 6m up, as Cabrillo 3.0 lists them). The log's times are taken as UTC unless "
            "--utc-offset gives the zone they were kept in; a contact line whose time is earlier than the "
            "contact line before's is named on standard error and written where it stands. Lines that are no "
            "contact (the empty line, keyword lines) are left out and counted on standard error. "
            "CREATED_TIMESTAMP is the time of the run, or SOURCE_DATE_EPOCH when set.\n\n"
            "Exit status: 0 when the output was written; 2 when the file cannot be read or decoded, a "
            "contact "
            "has no valid time or call, the output's name ends in another format's extension, or the output "
            "cannot be written (an output file is then left as it was)."),
      false);
  add_key_option(app, o->key);
  std::vector<std::string> names;
  for (const Format* f : export_formats()) names.emplace_back(f->name);
  app.add_option("--format", o->format,
                 wrap_help(base::format(_("Output format: %s"),
                                        format_names(export_formats(), base::Tr::locale()).c_str())))
      ->required()
      ->check(one_of(names))
      ->type_name(N_("FORMAT"));
  o->output_option =
      app.add_option("-o,--output", o->output,
                     wrap_help(base::format(
                         _("Write to OUT instead of standard output (\"-\"): a file through a temporary "
                           "file and a rename, keeping its mode; a symlink's target; a device or FIFO "
                           "as it is. {format} and {ext} in OUT become the format's name and "
                           "extension (RK3A.{ext}: RK3A.cbr, RK3A.adi, RK3A.csv); a name that ends in "
                           "another format's extension (%s) is refused"),
                         extension_list().c_str())))
          ->type_name(N_("OUT"));
  o->bom_option =
      app.add_flag("--bom", o->bom,
                   wrap_help(_("Begin with UTF-8's byte-order mark, so that a spreadsheet reads the Cyrillic "
                               "right (csv)")));
  o->date_option =
      app.add_option("--date", o->date, wrap_help(_("The contest's date, YYYY-MM-DD (cabrillo, adif)")))
          ->check(reads(parse_date, _("not a date YYYY-MM-DD from 1930 on")))
          ->type_name("YYYY-MM-DD");
  o->mode_option =
      app.add_option("--mode", o->mode,
                     wrap_help(_("CW, SSB, FM or RTTY; Cabrillo writes CW, PH, FM, RY (cabrillo, adif)")))
          ->check(reads(parse_mode, _("not one of CW, SSB, FM, RTTY")))
          ->type_name(N_("MODE"));
  o->band_option =
      app.add_option("--band", o->band,
                     wrap_help(base::format(_("The band: %s; Cabrillo's frequency column then holds the "
                                              "band (7000 for 40m, 144 for 2m)"),
                                            band_names().c_str())))
          ->check(reads(parse_band, base::format(_("not one of %s"), band_names().c_str())))
          ->type_name(N_("BAND"));
  o->freq_option =
      app.add_option(
             "--freq", o->freq,
             wrap_help(_("The frequency in whole kHz (7012), inside one of the bands; ADIF gets it in MHz")))
          ->check(reads([](const std::string& s) { return parse_khz(s) && band_of_khz(*parse_khz(s)); },
                        base::format(_("not a frequency in whole kHz inside one of the bands %s"),
                                     band_names().c_str())))
          ->type_name(N_("KHZ"))
          ->excludes(o->band_option);
  o->offset_option =
      app.add_option("--utc-offset", o->utc_offset,
                     wrap_help(_("The zone the log's times were kept in, +HH:MM or -HH:MM east of UTC "
                                 "(default +00:00: the times are UTC)")))
          ->check(reads(parse_utc_offset, _("not an offset +HH:MM or -HH:MM (-12:00 to +14:00)")))
          ->type_name("+HH:MM");
  o->contest_option =
      app.add_option("--contest", o->contest,
                     wrap_help(_("The contest's name for CONTEST (required for cabrillo) and CONTEST_ID: "
                                 "letters, digits and hyphens, at most 32, written in capitals")))
          ->check(reads(cabrillo_contest, _("not a contest name of letters, digits and hyphens (1 to 32)")))
          ->type_name(N_("NAME"));
  add_cabrillo_options(app, *o);
  app.add_option(N_("FILE"), o->file,
                 wrap_help(_("The report file (TEAM.log) to export; - for standard input")))
      ->required()
      ->type_name("");
  CLI::App* self = &app;
  app.callback([o, self] {
    if (!settings_pending(*self)) check_combination(*o, *self);
  });
  return {&app, [o](std::ostream& out, std::ostream& err) { return run_export(*o, out, err); }};
}

}  // namespace report
