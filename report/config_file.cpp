#include "report/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "base/messages.h"
#include "base/text_format.h"
#include "report/command.h"
#include "report/nearest_name.h"

namespace report {

namespace {

// "" when path names a regular file this user can open, else the reason. Opened without waiting, so that
// a FIFO in its place cannot hold the command up.
std::string unreadable(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  std::string why;
  if (::fstat(fd, &st) != 0)
    why = std::strerror(errno);
  else if (S_ISDIR(st.st_mode))
    why = std::strerror(EISDIR);
  else if (!S_ISREG(st.st_mode))
    why = _("not a regular file");
  ::close(fd);
  return why;
}

CLI::ConfigError refusal(const std::string& message) {
  return CLI::ConfigError(message, CLI::ExitCodes::ConfigError);
}

std::vector<std::string> names_of(const std::vector<CLI::App*>& apps) {
  std::vector<std::string> names;
  for (const CLI::App* a : apps) names.push_back(a->get_name());
  return names;
}

// The long options of a subcommand that a config file may set: all but --help, --version and --config.
std::vector<std::string> settable_names(const CLI::App& sub) {
  std::vector<std::string> names;
  for (const CLI::Option* o : sub.get_options())
    for (const std::string& n : o->get_lnames())
      if (n != "help" && n != "version" && n != "config" && o->get_configurable()) names.push_back(n);
  return names;
}

std::string did_you_mean(const std::string& typed, const std::vector<std::string>& names, const char* open,
                         const char* close) {
  std::string near = nearest_name(typed, names);
  return near.empty() ? "" : base::format(_(" (did you mean %s%s%s?)"), open, near.c_str(), close);
}

// CLI11's reader of INI files with the program's own checks: every key in the section of a subcommand and
// one of its long options, every value one the option takes. A value keeps its blanks (a club's name, a
// soapbox line); a key given on several lines gives a repeatable option several values. Lines beginning
// with ; or # are comments.
class Reader : public CLI::ConfigBase {
 public:
  explicit Reader(CLI::App& program) : program_(program) {
    comment(';');
    arrayBounds('[', ']');
    arrayDelimiter('\n');  // never within a line: no value is split at blanks or commas
  }

  std::vector<CLI::ConfigItem> from_config(std::istream& input) const override {
    std::vector<CLI::ConfigItem> kept;
    for (CLI::ConfigItem& item : CLI::ConfigBase::from_config(input)) {
      const bool marker = item.name == "++" || item.name == "--";  // a section's start or end
      if (item.parents.empty()) {
        if (marker) continue;
        throw refusal(
            name() + ": " +
            base::format(_("%s stands outside a section: put it in the section of its command, such "
                           "as [export]"),
                         item.name.c_str()));
      }
      CLI::App* sub = section(item);
      if (marker) {
        kept.push_back(std::move(item));
        continue;
      }
      CLI::Option* option = option_of(*sub, item);
      if (option->count() > 0 || excluded(*option)) continue;  // the command line wins
      check_values(*sub, *option, item);
      filled_.insert(option);
      kept.push_back(std::move(item));
    }
    return kept;
  }

  bool filled(const CLI::Option* option) const { return filled_.count(option) > 0; }

  std::string name() const {
    const CLI::Option* config = program_.get_config_ptr();
    if (config != nullptr && config->count() > 0) return config->results().front();
    return kConfigFileName;
  }

 private:
  CLI::App* section(const CLI::ConfigItem& item) const {
    const std::string shown = "[" + item.parents.front() + "]";
    if (item.parents.size() > 1)
      throw refusal(name() + ": [" + item.parents.front() + "." + item.parents[1] +
                    "]: " + _("a section is one command's name, such as [export]"));
    std::vector<CLI::App*> subs = program_.get_subcommands([](CLI::App*) { return true; });
    for (CLI::App* sub : subs)
      if (sub->get_name() == item.parents.front()) return sub;
    throw refusal(name() + ": " +
                  base::format(_("%s is no command of %s"), shown.c_str(), program_.get_name().c_str()) +
                  did_you_mean(item.parents.front(), names_of(subs), "[", "]"));
  }

  CLI::Option* option_of(CLI::App& sub, const CLI::ConfigItem& item) const {
    const std::vector<std::string> names = settable_names(sub);
    for (const std::string& n : names)
      if (n == item.name) return sub.get_option("--" + n);
    throw refusal(name() + ": [" + sub.get_name() + "] " +
                  base::format(_("%s is no option of %s %s"), item.name.c_str(), program_.get_name().c_str(),
                               sub.get_name().c_str()) +
                  did_you_mean(item.name, names, "", ""));
  }

  // An option that the command line gave an option it excludes: the command line wins.
  static bool excluded(const CLI::Option& option) {
    for (const CLI::Option* other : option.get_excludes())
      if (other->count() > 0) return true;
    return false;
  }

  void check_values(const CLI::App& sub, CLI::Option& option, const CLI::ConfigItem& item) const {
    const std::string where = name() + ": [" + sub.get_name() + "] " + item.name;
    if (option.get_items_expected_max() <= 1 && item.inputs.size() > 1)
      throw refusal(where + base::format(_(" is given %zu times; it takes one value"), item.inputs.size()));
    for (int i = 0;; ++i) {
      CLI::Validator* v = nullptr;
      try {
        v = option.get_validator(i);
      } catch (const CLI::OptionNotFound&) {  // past the last one
        return;
      }
      for (const std::string& value : item.inputs) {
        std::string copy = value;
        if (std::string why = (*v)(copy); !why.empty()) throw refusal(where + ": " + why);
      }
    }
  }

  CLI::App& program_;
  mutable std::set<const CLI::Option*> filled_;
};

}  // namespace

void add_config_file(CLI::App& app) {
  auto reader = std::make_shared<Reader>(app);
  app.config_formatter(reader);
  app.allow_config_extras(CLI::config_extras_mode::error);
  app.fallthrough();  // --config after a subcommand's name is the program's
  CLI::Option* config =
      app.set_config(
             "--config", "",
             wrap_help("Read options from FILE instead of logbook-report.ini in the current directory: in a "
                       "section per command, [export], [judge], ..., any of its long options as name = "
                       "value; the command line wins"))
          ->option_text("FILE")
          ->check(CLI::Validator(
              [](std::string& path) {
                std::string why = unreadable(path);
                return why.empty() ? why : path + ": " + why;
              },
              ""));
  // The file of the current directory, when there is one, unless --config names another; one there that
  // cannot be read is an error, not passed over.
  struct stat st {};
  if (::stat(kConfigFileName, &st) == 0 || errno != ENOENT) {
    if (std::string why = unreadable(kConfigFileName); !why.empty()) {
      app.preparse_callback([why](std::size_t) {
        throw CLI::FileError(std::string(kConfigFileName) + ": " + why, CLI::ExitCodes::FileError);
      });
      return;
    }
    config->default_str(kConfigFileName);
  }
}

bool from_config_file(const CLI::App& app, const CLI::Option* option) {
  auto reader = std::dynamic_pointer_cast<Reader>(app.get_config_formatter());
  return reader != nullptr && reader->filled(option);
}

std::string config_file_name(const CLI::App& app) {
  auto reader = std::dynamic_pointer_cast<Reader>(app.get_config_formatter());
  return reader != nullptr ? reader->name() : kConfigFileName;
}

}  // namespace report
