// One subcommand of logbook-report as main sees it: the CLI11 subcommand that parses its options, and
// what runs when the command line chose it. Each subcommand's file makes its own (add_show, add_check,
// ...), so that main only lists them.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace report {

struct Command {
  CLI::App* app = nullptr;
  // Runs the command with its parsed options; returns its exit status (exit_status.h).
  std::function<int(std::ostream& out, std::ostream& err)> run;
};

// A new subcommand of parent with its own --help and --version, and the footer every subcommand shares
// (the key setting and the exit statuses) after `footer`.
CLI::App& add_subcommand(CLI::App& parent, const std::string& name, const std::string& description,
                         const std::string& footer);

}  // namespace report
