#include "report/cmd_import.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <memory>
#include <ostream>

#include "base/counted.h"
#include "base/file_write.h"
#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "logfile/codec.h"
#include "logfile/log_name.h"
#include "report/exit_status.h"
#include "report/export/formats.h"
#include "report/import/import_log.h"
#include "report/key_option.h"
#include "report/output_file.h"
#include "report/report_file.h"
#include "report/value_checks.h"

namespace report {

namespace {

struct ImportCommandOptions {
  KeyOption key;
  std::string file;
  std::string output;
  std::string format;
  bool force = false;
  bool skip_bad = false;
  CLI::Option* output_option = nullptr;
  CLI::Option* format_option = nullptr;
};

std::string shown(const std::string& path) {
  return path == kStandardInput ? std::string(_("standard input")) : base::shown_name(path);
}

void list(std::ostream& err, const std::string& name, const std::vector<import::LineNote>& notes,
          const char* what) {
  for (const import::LineNote& n : notes)
    err << "logbook-report: " << name << ":" << n.line << ": " << what << ": "
        << n.text.in(base::Tr::locale()) << '\n';
}

int run_import(const ImportCommandOptions& o, std::ostream& out, std::ostream& err) {
  std::optional<logfile::Key> key = take_key(o.key, err);
  if (!key) return kExitTrouble;
  const std::string name = shown(o.file);
  FileBytes input = read_bytes(o.file);
  if (!input.reason.empty()) {
    err << "logbook-report: " << name << ": " << input.reason << '\n';
    return kExitTrouble;
  }
  const import::Refused refused = o.skip_bad ? import::Refused::skip : import::Refused::fail;
  import::Imported imported = o.format_option->count() > 0
                                  ? find_format(o.format)->read(input.bytes, refused)
                                  : import::import_log(input.bytes, std::nullopt, refused);
  if (!imported.error.empty()) {
    err << "logbook-report: " << name << ": " << imported.error.in(base::Tr::locale())
        << _("; nothing written") << "\n";
    return imported.too_many ? kExitFindings : kExitTrouble;
  }
  list(err, name, imported.ignored, _("ignored"));
  list(err, name, imported.refused, o.skip_bad ? _("skipped") : _("refused"));
  if (!imported.refused.empty() && !o.skip_bad) {
    const std::size_t n = imported.refused.size();
    err << "logbook-report: " << name << ": "
        << base::format(
               base::Tr::locale().plural("%zu line that a report cannot hold as written; nothing written "
                                         "(--skip-bad writes the rest)",
                                         "%zu lines that a report cannot hold as written; nothing written "
                                         "(--skip-bad writes the rest)",
                                         n),
               n)
        << "\n";
    return kExitFindings;
  }
  logfile::Encoded encoded = logfile::encode(imported.report, *key);
  if (encoded.bad_line >= 0) {
    err << "logbook-report: " << name << ": "
        << base::format(_("contact %d cannot be stored with this key; nothing written"), encoded.bad_line + 1)
        << "\n";
    return kExitTrouble;
  }
  const std::string target =
      o.output_option->count() > 0 ? o.output : logfile::log_name(imported.report.call.c_str());
  if (target == "-") {
    out << encoded.bytes;
  } else {
    if (o.file != kStandardInput && same_file(target, o.file)) {
      err << "logbook-report: " << base::shown_name(target) << _(": is the file imported; nothing written")
          << "\n";
      return kExitTrouble;
    }
    std::string error;
    if (o.force) {
      error = write_file_replacing(target, encoded.bytes);
    } else if (base::WriteResult w = base::write_new_file(target, encoded.bytes, base::usual_mode());
               !w.ok()) {
      error = w.error == EEXIST ? _("exists already (--force replaces it)") : w.reason();
    }
    if (!error.empty()) {
      err << "logbook-report: " << base::shown_name(target) << ": " << error << _("; nothing written")
          << "\n";
      return kExitTrouble;
    }
  }
  std::string days;
  if (imported.dates.size() > 1)
    days = base::format(
        _(" on %s (%s to %s; the log keeps no date, so check's dupe rule reads the times alone)"),
        base::counted(imported.dates.size(), "UTC day", "UTC days").c_str(), imported.dates.front().c_str(),
        imported.dates.back().c_str());
  err << "logbook-report: " << (target == "-" ? std::string(_("standard output")) : base::shown_name(target))
      << ": "
      << base::format(_("%s%s from the %s log %s"),
                      base::counted(imported.report.lines.size(), "contact", "contacts").c_str(),
                      days.c_str(), std::string(import::format_title(imported.format)).c_str(), name.c_str())
      << (imported.refused.empty()
              ? ""
              : base::format(_(", %s skipped"),
                             base::counted(imported.refused.size(), "line", "lines").c_str()))
      << '\n';
  return kExitOk;
}

}  // namespace

Command add_import(CLI::App& parent) {
  auto o = std::make_shared<ImportCommandOptions>();
  CLI::App& app = add_subcommand(
      parent, "import", _("Make a report file of a Cabrillo or ADIF log"),
      _("Reads a log another program wrote, Cabrillo (2.0 or 3.0) or ADIF (ADI), and writes it as a report "
        "file: one log line per contact in the file's order, numbered from 001, with its time (UTC, HHMM), "
        "call, received and sent exchange. The entry's call sign comes from CALLSIGN (Cabrillo) or "
        "STATION_CALLSIGN, else OPERATOR (ADIF); the claimed points from CLAIMED-SCORE; member 1's name from "
        "NAME (ADIF: MY_NAME) and the members' own call signs from OPERATORS (ADIF: OPERATOR beside "
        "STATION_CALLSIGN). The position number and the rest of the members' data stay empty, for the team "
        "to complete in logbook.\n\n"
        "Nothing is cut: a contact whose call does not fit the log's 4-character Call field, whose exchange "
        "is not 6 digits each way or that has no valid time, and an entry value that does not fit, is named "
        "with its line and the reason, and nothing is written; with --skip-bad those lines are left out and "
        "listed, and the rest written. More than 400 contacts, the most a log holds, are refused. X-QSO: "
        "lines and other lines that hold nothing for the log are listed as ignored. Contacts on more than "
        "one "
        "UTC day are taken (the log keeps no date).\n\n"
        "OUT defaults to CALL.log, the name logbook gives the call sign, in the current directory; an "
        "existing file is never replaced without --force. -o - writes the report to standard output.\n\n"
        "Exit status: 0 when the report was written; 1 when lines do not fit (and no --skip-bad) or the log "
        "holds too many contacts; 2 when the file cannot be read or is neither format, or the report cannot "
        "be written."),
      false);
  add_key_option(app, o->key);
  std::vector<std::string> names;
  for (const Format* f : import_formats()) names.emplace_back(f->name);
  o->format_option =
      app.add_option("--format", o->format,
                     wrap_help(base::format(_("The format of FILE: %s (default: found from the content)"),
                                            format_names(import_formats(), base::Tr::locale()).c_str())))
          ->check(one_of(names))
          ->type_name(N_("FORMAT"));
  o->output_option =
      app.add_option("-o,--output", o->output,
                     wrap_help(_("The report file to write (default: CALL.log by the entry's call sign); - "
                                 "for standard output")))
          ->type_name(N_("OUT"));
  app.add_flag("--force", o->force, wrap_help(_("Replace OUT when it exists (through a temporary file)")));
  app.add_flag("--skip-bad", o->skip_bad,
               wrap_help(_("Leave out the lines that do not fit, list them, and write the rest")));
  app.add_option(N_("FILE"), o->file, wrap_help(_("The Cabrillo or ADIF file; - for standard input")))
      ->required()
      ->type_name("");
  return {&app, [o](std::ostream& out, std::ostream& err) { return run_import(*o, out, err); }};
}

}  // namespace report
