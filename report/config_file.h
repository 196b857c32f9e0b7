// logbook-report's config file: ./logbook-report.ini, or the file --config FILE names. A section per
// command ([export], [judge], [check], ...) holds any of that command's long options as `name = value`
// (config_text.h has the file's rules); a value given on the command line wins, also over a value of an
// option it excludes. Keys and sections the program does not have, and values the option refuses, are
// usage errors that name the file, the section and the key.
//
// A config file is taken only when it is the user's own (trusted_file), and the options that reach
// outside the folder or decide who is judged only when the user chose the file with --config or the
// folder is the user's own too: a judge runs in a folder of files that others sent. --help, --version and
// the help command never read one; --no-config reads none. A run that read one says so on standard error.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tr.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace report {

inline constexpr const char* kConfigFileName = "logbook-report.ini";
inline constexpr std::size_t kMaxConfigFile = 64 * 1024;

// Why a file of this status is not to be taken as the user's settings; "" when it may be: a regular file,
// owned by the user or by root, writable by neither group nor others, at most kMaxConfigFile bytes.
std::string untrusted_file(const struct stat& st);

// Whether the directory is the user's own: owned by the user or by root, writable by neither group nor
// others (a shared or sticky directory such as /tmp is not).
bool own_folder(const std::string& dir);

// Whether the long option (without its dashes) reaches outside the folder or decides who is judged:
// out, output, key, keys, resubmitted, judge-password-file, listen, data.
bool reaches_outside(std::string_view option);

struct ConfigBytes {
  bool found = false;  // false when there is no file at path
  std::string text;    // the file's bytes when taken
  std::string why;     // "" when taken, else the reason ("writable by group or others", ...)
};

// Reads path as a config file: never through a symbolic link, never waiting (a FIFO is refused, not
// opened for good), never more than kMaxConfigFile bytes, and only when untrusted_file has nothing to say.
ConfigBytes read_config_bytes(const std::string& path);

// Gives the program's app --config FILE, --no-config and the reader of the file. Call it before the
// subcommands are added: each takes the reader from its parent when it is made, and passes options it does
// not know, such as --config after the subcommand's name, on to the program.
void add_config_file(CLI::App& app);

// Parses argv into app; then, unless the run asked for help or the version, reads the config file into
// the options of the chosen command that the command line left unset and names the file and the settings
// it took on err. Throws CLI11's errors as CLI::App::parse does (CLI::Success for --help and --version).
void parse_with_config_file(CLI::App& app, int argc, const char* const* argv, std::ostream& err);

// True while parse_with_config_file has parsed the command line and not yet the config file: a command's
// callback that checks how its options combine waits until both are in.
bool settings_pending(const CLI::App& app);

// Whether option, of app or one of its subcommands, took its value from the config file rather than from
// the command line (false before parsing and for an app without the config file).
bool from_config_file(const CLI::App& app, const CLI::Option* option);

// The config file's name as messages give it ("./logbook-report.ini", or the --config FILE as shown).
std::string config_file_name(const CLI::App& app);

// The config file the run read and the options it took from it, in the file's order; nullopt when the
// run read none.
struct ConfigUse {
  std::string file;  // as config_file_name gives it
  std::vector<std::string> settings;
};
std::optional<ConfigUse> config_used(const CLI::App& app);

// "settings from ./logbook-report.ini: contest, band, mode" ("...: none for judge" when it held none).
std::string settings_line(const ConfigUse& use, const std::string& command, const base::Tr& tr);

}  // namespace report
