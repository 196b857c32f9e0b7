// logbook-report: shows, checks and exports a team's report file outside the full-screen program. Each
// subcommand registers itself from its own file; main parses (command_line.h: a usage error is one line
// beginning with "logbook-report: " and exit status 2, whatever CLI11's own codes are), runs the chosen
// one and owns the exit status.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <vector>

#include "base/messages.h"
#include "base/text_format.h"
#include "report/cmd_check.h"
#include "report/cmd_export.h"
#include "report/cmd_help.h"
#include "report/cmd_import.h"
#include "report/cmd_judge.h"
#include "report/cmd_show.h"
#include "report/command_line.h"
#include "report/config_file.h"
#include "report/exit_status.h"
#include "report/help_format.h"
#include "report/locale_setup.h"
#include "report/serve/cmd_serve.h"

int main(int argc, char** argv) {
  using namespace report;
  // A write past the file size limit (ulimit -f) fails with EFBIG as a full disk would, instead of ending
  // the process between the temporary and the rename.
  std::signal(SIGXFSZ, SIG_IGN);
  use_the_locale();
  CLI::App app(_("Shows, checks, exports and judges the report files (TEAM.log) of logbook."),
               "logbook-report");
  use_help_format(app);  // before the commands, which take it
  app.set_version_flag("--version", std::string("logbook-report ") + LOGBOOK_VERSION,
                       _("Show the version and exit"));
  // One command; none at all is refused after parsing, a mistyped one before (command_line.h).
  app.require_subcommand(0, 1);
  app.footer(_("logbook-report help COMMAND, or COMMAND --help, shows a command's options."));
  add_config_file(app);  // before the commands, which take its reader
  std::vector<Command> commands;
  commands.push_back(add_show(app));
  commands.push_back(add_check(app));
  commands.push_back(add_export(app));
  commands.push_back(add_import(app));
  commands.push_back(add_judge(app));
  commands.push_back(add_serve(app));
  commands.push_back(add_help(app));
  try {
    if (std::optional<int> done = parse_command_line(app, argc, argv, std::cout, std::cerr)) return *done;
    int status = kExitTrouble;
    bool summary = false;
    for (const Command& c : commands)
      if (c.app->parsed()) {
        // A summary nobody reads (a closed pipe) is a warning below, not a signal that ends the run.
        if (c.output_is_summary) std::signal(SIGPIPE, SIG_IGN);
        status = c.run(std::cout, std::cerr);
        summary = c.output_is_summary;
      }
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
      const char* why = std::strerror(errno ? errno : EIO);
      if (summary) {
        std::cerr << "logbook-report: "
                  << base::format(_("warning: standard output: %s; the summary is lost, the work is done"),
                                  why)
                  << "\n";
        return status;
      }
      std::cerr << "logbook-report: " << _("standard output") << ": " << why << '\n';
      return kExitTrouble;
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << "logbook-report: " << e.what() << '\n';
    return kExitTrouble;
  }
}
