#include "report/key_option.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <ostream>

#include "base/messages.h"
#include "logfile/key.h"
#include "report/command.h"

namespace report {

void add_key_option(CLI::App& app, KeyOption& key) {
  key.option =
      app.add_option("--key", key.value,
                     wrap_help(_("Scramble key the report files were written with (default: the LOGBOOK_KEY "
                                 "setting, else the built-in key); at most 31 characters")))
          ->type_name(N_("KEY"));
}

std::optional<logfile::Key> take_key(const KeyOption& key, std::ostream& err) {
  bool given = key.option != nullptr && key.option->count() > 0;
  logfile::KeyChoice choice =
      logfile::choose_key(std::getenv(logfile::kKeyVariable), given ? key.value.c_str() : nullptr,
                          "logbook-report", _("given with --key"));
  if (!choice.error.empty()) {
    err << choice.error << (choice.error.back() == '\n' ? "" : "\n");
    return std::nullopt;
  }
  return choice.key;
}

}  // namespace report
