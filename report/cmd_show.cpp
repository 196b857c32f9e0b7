#include "report/cmd_show.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <vector>

#include "base/messages.h"
#include "report/exit_status.h"
#include "report/export/csv.h"
#include "report/key_option.h"
#include "report/report_file.h"
#include "report/show_json.h"
#include "report/show_text.h"
#include "report/value_checks.h"

namespace report {

namespace {

struct ShowOptions {
  KeyOption key;
  std::string format = "text";
  std::vector<std::string> files;
};

int run_show(const ShowOptions& o, std::ostream& out, std::ostream& err) {
  std::optional<logfile::Key> key = take_key(o.key, err);
  if (!key) return kExitTrouble;
  bool first = true;
  return for_each_report(o.files, *key, err, [&](const ReportFile& file) {
    if (o.format == "json") {
      out << show_json(file);
    } else if (o.format == "csv") {
      out << (first ? csv_header() : "") << csv_rows(file, false);
    } else {
      out << (first ? "" : "\n") << show_text(file);
    }
    first = false;
  });
}

}  // namespace

Command add_show(CLI::App& parent) {
  auto o = std::make_shared<ShowOptions>();
  CLI::App& app = add_subcommand(
      parent, "show", _("Show reports as text, JSON Lines or CSV"),
      _("Formats:\n"
        "  text  the whole report in UTF-8 for reading and printing, no line wider than 80 columns: the "
        "entry, "
        "the three members' five fields, and the log as a table with each line's number (lines that are no "
        "contact are marked)\n"
        "  json  one JSON object per file on one line (JSON Lines): file, team, entry {call_sign, position, "
        "position_text, claimed_points, claimed_points_text: the two numbers as the entry check reads them, "
        "null where it reads none, the stored text beside them}, members [{full_name, birth_date, qth, rank, "
        "call_sign}], lines [{line, nn, time, "
        "call, received, sent, contact}]; strings in UTF-8\n"
        "  csv   the log lines of all files: a header row, then file, team, nn, time, call, received, sent "
        "(RFC 4180, lines ending in CR LF)\n\n"
        "Exit status: 0 when every file was shown, 2 when one could not be read or decoded."));
  add_key_option(app, o->key);
  app.add_option("--format", o->format, wrap_help(_("Output format: text (default), json or csv")))
      ->check(one_of({"text", "json", "csv"}))
      ->type_name(N_("FORMAT"));
  app.add_option(N_("FILE"), o->files, wrap_help(_("Report files (TEAM.log) to show; - for standard input")))
      ->required()
      ->type_name("");
  return {&app, [o](std::ostream& out, std::ostream& err) { return run_show(*o, out, err); }};
}

}  // namespace report
