// logbook-report's --help in the locale's language. CLI11 lays out the help; this formatter gives its own
// words ("Usage", "Options", "REQUIRED", ...) and the names of values (FILE, TEXT) in the locale's
// language, and pads the option column by characters rather than bytes, so that Cyrillic lines up. In the
// C locale the help is CLI11's own, byte for byte.
#pragma once
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace report {

class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter();

  std::string make_group(std::string group, bool is_positional,
                         std::vector<const CLI::Option*> opts) const override;
  std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override;
  std::string make_subcommand(const CLI::App* sub) const override;
  std::string make_option(const CLI::Option* opt, bool is_positional) const override;
  std::string make_option_name(const CLI::Option* opt, bool is_positional) const override;
  std::string make_option_opts(const CLI::Option* opt) const override;
};

// Installs the formatter and a translated -h,--help on the program; call before adding its commands,
// which take both from it.
void use_help_format(CLI::App& program);

// The value an option takes as --help shows it in the locale's language: "FILE" as "ФАЙЛ",
// "MIN:INT in [0 - 1440]" with its name translated and the checks' own words as they are.
std::string shown_type_name(const CLI::Option& option);

// A positional's name (FILE, FILE|DIR) in the locale's language.
std::string shown_positional_name(const CLI::Option& option);

}  // namespace report
