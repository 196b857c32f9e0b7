#include "report/cmd_help.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>

#include "base/messages.h"
#include "base/text_format.h"
#include "report/command_line.h"
#include "report/completion.h"
#include "report/exit_status.h"
#include "report/value_checks.h"

namespace report {

Command add_help(CLI::App& parent) {
  auto command = std::make_shared<std::string>();
  auto shell = std::make_shared<std::string>();
  CLI::App* app = parent.add_subcommand("help", _("Show the help of logbook-report or of one command"));
  app->footer(wrap_help(
      _("logbook-report help prints what logbook-report --help prints; logbook-report help COMMAND what "
        "logbook-report COMMAND --help prints."),
      kHelpColumns));
  app->add_option(N_("COMMAND"), *command, wrap_help(_("The command whose help to show")))->type_name("");
  app->add_option("--completion", *shell,
                  wrap_help(_("Print the completion of the commands, options, formats and files for SHELL "
                              "instead (installed as share/bash-completion/completions/logbook-report)")))
      ->check(one_of({"bash"}))
      ->type_name(N_("SHELL"));
  CLI::App* program = &parent;
  return {app, [program, command, shell](std::ostream& out, std::ostream& err) {
            if (!shell->empty()) {
              out << bash_completion(*program);
              return kExitOk;
            }
            if (command->empty()) {
              out << program->get_formatter()->make_help(program, program->get_name(),
                                                         CLI::AppFormatMode::Normal);
              return kExitOk;
            }
            const CLI::App* sub = find_command(*program, *command);
            if (sub == nullptr) {
              err << program->get_name() << ": " << unknown_command(*program, *command) << "\n"
                  << base::format(_("Run '%s --help' for the commands."), program->get_name().c_str())
                  << "\n";
              return kExitTrouble;
            }
            out << sub->help(program->get_name());
            return kExitOk;
          }};
}

}  // namespace report
