// logbook-report: shows, checks and exports a team's report file outside the full-screen program. Each
// subcommand registers itself from its own file; main parses, runs the chosen one and owns the exit
// status: a usage error prints CLI11's message and exits 2, whatever CLI11's own codes are.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <vector>

#include "report/cmd_check.h"
#include "report/cmd_export.h"
#include "report/cmd_judge.h"
#include "report/cmd_show.h"
#include "report/exit_status.h"

int main(int argc, char** argv) {
  using namespace report;
  // A write past the file size limit (ulimit -f) fails with EFBIG as a full disk would, instead of ending
  // the process between the temporary and the rename.
  std::signal(SIGXFSZ, SIG_IGN);
  CLI::App app("Shows, checks, exports and judges the report files (TEAM.log) of logbook.", "logbook-report");
  app.set_version_flag("--version", std::string("logbook-report ") + LOGBOOK_VERSION,
                       "Show the version and exit");
  // At most one subcommand for CLI11, so that a mistyped one is named as an argument it did not expect;
  // none at all is refused after parsing.
  app.require_subcommand(0, 1);
  app.footer("Run logbook-report SUBCOMMAND --help for a subcommand's options.");
  std::vector<Command> commands;
  commands.push_back(add_show(app));
  commands.push_back(add_check(app));
  commands.push_back(add_export(app));
  commands.push_back(add_judge(app));
  try {
    try {
      app.parse(argc, argv);
      if (app.get_subcommands().empty()) throw CLI::RequiredError::Subcommand(1);
    } catch (const CLI::ParseError& e) {
      return app.exit(e) == 0 ? kExitOk : kExitTrouble;
    }
    int status = kExitTrouble;
    for (const Command& c : commands)
      if (c.app->parsed()) status = c.run(std::cout, std::cerr);
    std::cout.flush();
    if (!std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::cerr << "logbook-report: standard output: " << std::strerror(errno ? errno : EIO) << '\n';
      return kExitTrouble;
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << "logbook-report: " << e.what() << '\n';
    return kExitTrouble;
  }
}
