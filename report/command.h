// One subcommand of logbook-report as main sees it: the CLI11 subcommand that parses its options, and
// what runs when the command line chose it. Each subcommand's file makes its own (add_show, add_check,
// ...), so that main only lists them.
#pragma once
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace report {

struct Command {
  CLI::App* app = nullptr;
  // Runs the command with its parsed options; returns its exit status (exit_status.h).
  std::function<int(std::ostream& out, std::ostream& err)> run;
  // True when what the command writes to standard output only tells of its work (the judge's summary
  // line): a failure to write it is then a warning, and the exit status stays the work's.
  bool output_is_summary = false;
};

inline constexpr std::size_t kHelpColumns = 80;  // --help fits a terminal of 80 columns
inline constexpr std::size_t kOptionText = 50;   // what is left of them beside CLI11's option column

// The columns a UTF-8 text takes on a terminal: one per character.
std::size_t help_columns(std::string_view utf8);

// text with each paragraph (line) broken at blanks into lines of at most `width` columns; a line that
// starts with blanks and a word ("  csv   the ...") continues under the text after that word.
std::string wrap_help(const std::string& text, std::size_t width = kOptionText);

// A new subcommand of parent with its own --help and --version, and after `footer` what every
// subcommand shares (the key, the usage error status and, for one that takes several files, that each is
// opened by the command and the worst status wins).
CLI::App& add_subcommand(CLI::App& parent, const std::string& name, const std::string& description,
                         const std::string& footer, bool several_files = true);

}  // namespace report
