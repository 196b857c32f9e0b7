// logbook-report help [COMMAND]: the program's help, or a command's, as --help prints it.
#pragma once
#include "report/command.h"

namespace report {

Command add_help(CLI::App& parent);

}  // namespace report
