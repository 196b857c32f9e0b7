#include "report/command.h"

#include <CLI/CLI.hpp>

namespace report {

CLI::App& add_subcommand(CLI::App& parent, const std::string& name, const std::string& description,
                         const std::string& footer) {
  CLI::App* app = parent.add_subcommand(name, description);
  app->set_version_flag("--version", std::string("logbook-report ") + LOGBOOK_VERSION,
                        "Show the version and exit");
  app->footer(
      footer +
      "\n\nThe key: --key KEY, else the environment variable LOGBOOK_KEY, else the built-in key; a key "
      "logbook would refuse is refused here too (exit status 2).\n"
      "Exit status 2 also for a usage error. Every file given is opened by the command itself: one "
      "that cannot be read gets one line on standard error naming it and the reason, and the other "
      "files are still processed; over several files the worst status wins.");
  return *app;
}

}  // namespace report
