// logbook-report's config file: logbook-report.ini in the current directory, or the file --config FILE
// names, read with CLI11's config-file support. A section per subcommand ([export], [judge], [check], ...)
// holds any of that subcommand's long options as `name = value`; a value given on the command line wins,
// also over a value of an option it excludes. Keys and sections the program does not have, and values the
// option refuses, are usage errors that name the file, the section and the key.
#pragma once
#include <string>

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace report {

inline constexpr const char* kConfigFileName = "logbook-report.ini";

// Gives the program's app --config FILE and the reader of the file. Call it before the subcommands are
// added: each takes the reader from its parent when it is made, and passes options it does not know, such
// as --config after the subcommand's name, on to the program.
void add_config_file(CLI::App& app);

// Whether option, of app or one of its subcommands, took its value from the config file rather than from
// the command line (false before parsing and for an app without the config file).
bool from_config_file(const CLI::App& app, const CLI::Option* option);

// The config file's name as messages give it ("logbook-report.ini", or the --config FILE).
std::string config_file_name(const CLI::App& app);

}  // namespace report
