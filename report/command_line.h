// logbook-report's command line read as a serious command-line tool reads it: an unknown command named
// with the nearest one, every usage error on one line that begins with "logbook-report: " and a pointer
// to the help that fits, --help and --version printed, and exit status 2 for every usage error.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace report {

// Parses argv into app. nullopt when a subcommand is to run; otherwise the exit status, after the help,
// the version or the usage error has been written to out or err.
std::optional<int> parse_command_line(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                                      std::ostream& err);

// The subcommand of app called name; null when there is none.
const CLI::App* find_command(const CLI::App& app, const std::string& name);

// The usage error for a command name that app does not have: "unknown command 'shwo' (did you mean
// 'show'?)", without the program's name in front.
std::string unknown_command(const CLI::App& app, const std::string& name);

}  // namespace report
