#include "report/cmd_check.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

#include "base/counted.h"
#include "base/messages.h"
#include "base/shown_name.h"
#include "report/exit_status.h"
#include "report/key_option.h"
#include "report/report_file.h"
#include "report/value_checks.h"

namespace report {

namespace {

struct CheckCommandOptions {
  KeyOption key;
  CheckOptions check;
  std::vector<std::string> files;
};

int run_check(const CheckCommandOptions& o, std::ostream& out, std::ostream& err) {
  std::optional<logfile::Key> key = take_key(o.key, err);
  if (!key) return kExitTrouble;
  int found = kExitOk;
  int read = for_each_report(o.files, *key, err, [&](const ReportFile& file) {
    std::vector<Finding> findings = check_report(file.decoded, o.check);
    const logfile::Report& report = file.decoded.report;
    out << format_findings(file.path, findings, report.lines.size(), count_contacts(report));
    for (const Finding& f : findings)
      if (f.severity == Severity::error) found = kExitFindings;
  });
  return worst(read, found);
}

}  // namespace

std::string format_findings(const std::string& path, const std::vector<Finding>& findings, std::size_t lines,
                            std::size_t contacts, const base::Tr& tr) {
  const std::string name = base::shown_name(path);
  std::string out;
  std::size_t errors = 0;
  for (const Finding& f : findings) {
    bool error = f.severity == Severity::error;
    errors += error ? 1 : 0;
    out += name + ":" + std::to_string(f.line) + (error ? tr(": error: ") : tr(": warning: ")) + f.message +
           "\n";
  }
  out += name + ": " + base::counted(errors, "error", "errors", tr) + ", " +
         base::counted(findings.size() - errors, "warning", "warnings", tr) + "; " +
         base::counted(lines, "line", "lines", tr) + ", " +
         base::counted(contacts, "contact", "contacts", tr) + "\n";
  return out;
}

Command add_check(CLI::App& parent) {
  auto o = std::make_shared<CheckCommandOptions>();
  CLI::App& app = add_subcommand(
      parent, "check", _("Check reports before they are sent"),
      _("Prints every finding as FILE:LINE: error|warning: message (LINE is the log line's number, 0 for the "
        "file as a whole), then one summary line per file.\n\n"
        "Errors: NN or Time not in digits (as after a wrong key); NN not one more than the line before "
        "(modulo 1000); Time not a valid HHMM; Call with characters other than letters and digits; Received "
        "or "
        "Sent not six digits; the relay chain broken (Sent not the last three digits received on the line "
        "before followed by the serial before plus one, modulo 1000), naming what Sent should be; the entry "
        "check of logbook failing (member 1's full name of 5 characters or more and date of birth DD.MM.YY, "
        "position number 1 to 35, claimed points 1 to 400, a team call sign); more than 400 lines.\n"
        "Warnings: Time earlier than on the line before (there is no wrap at midnight); a line that is no "
        "contact (the empty line Enter leaves after the last contact, or a keyword line ZEBU or DUP0 to "
        "DUP9); "
        "a line shorter or longer than 27 characters; a dupe: the same call again less than the dupe window "
        "after its latest earlier line; claimed points that differ from the number of contact lines.\n\n"
        "Exit status: 0 when no file holds an error, 1 when one does, 2 when a file cannot be decoded at "
        "all (missing, unreadable, ending inside the member records or the entry strings, or written with "
        "another key)."));
  add_key_option(app, o->key);
  app.add_option("--dupe-window", o->check.dupe_window,
                 wrap_help(_("A call repeated less than this many minutes after its latest earlier line is a "
                             "dupe (default 5; 0 finds none)")))
      ->check(whole_number_within(0, 1440))
      ->type_name(N_("MIN"));
  app.add_option(N_("FILE"), o->files, wrap_help(_("Report files (TEAM.log) to check; - for standard input")))
      ->required()
      ->type_name("");
  return {&app, [o](std::ostream& out, std::ostream& err) { return run_check(*o, out, err); }};
}

}  // namespace report
