// "Judge now": the judge command itself, run in process on the teams' latest files as
// `logbook-report judge --out RESULTS CURRENT` would be, so that the robot publishes what the command
// writes.
#pragma once
#include <optional>
#include <string>

namespace report::serve {

struct JudgeOutcome {
  int status = 0;       // the judge command's exit status
  std::string summary;  // its standard output
  std::string errors;   // its standard error
};

// Judges every file in current_dir into out_dir with the key given as --key (none: the judge's own
// default) and the teams' own keys of keys_file (empty: none), as --keys. Paths under hide (the data
// directory) are shown relative to it, the keys file by its name alone. One run at a time: the caller
// keeps a second from starting while one writes the results.
// title and date, when given, are the judge's --title and --date.
JudgeOutcome judge_current(const std::string& current_dir, const std::string& out_dir,
                           const std::optional<std::string>& key, const std::string& keys_file,
                           const std::string& hide, const std::optional<std::string>& title = std::nullopt,
                           const std::optional<std::string>& date = std::nullopt,
                           const std::string& lang = "en");  // the language of the results (--lang)

}  // namespace report::serve
