// The --key option every subcommand that reads report files takes, and the key it then uses: --key KEY,
// else the LOGBOOK_KEY setting, else the built-in key, with the same refusals as the full-screen program.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>

#include "logfile/codec.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace report {

struct KeyOption {
  std::string value;
  CLI::Option* option = nullptr;
};

// Adds --key KEY to a subcommand; the value lands in key.
void add_key_option(CLI::App& app, KeyOption& key);

// The key to read with; nullopt after writing the refusal (which never shows the key) to err.
std::optional<logfile::Key> take_key(const KeyOption& key, std::ostream& err);

}  // namespace report
