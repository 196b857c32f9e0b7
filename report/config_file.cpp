#include "report/config_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/command.h"
#include "report/config_text.h"
#include "report/nearest_name.h"

namespace report {

namespace {

constexpr const char* kDefaultShown = "./logbook-report.ini";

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
      if (n != "help" && n != "version" && o->get_configurable()) names.push_back(n);
  return names;
}

std::string did_you_mean(const std::string& typed, const std::vector<std::string>& names, const char* open,
                         const char* close) {
  std::string near = nearest_name(typed, names);
  return near.empty() ? "" : base::format(_(" (did you mean %s%s%s?)"), open, near.c_str(), close);
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Every required option of app and its subcommands made optional while it lives, so that the command
// line is parsed before the config file has had its say; the requirements are checked once both are in.
class RequirementsHeld {
 public:
  explicit RequirementsHeld(CLI::App& app) { hold(app); }
  ~RequirementsHeld() {
    for (CLI::Option* o : held_) o->required(true);
  }
  RequirementsHeld(const RequirementsHeld&) = delete;
  RequirementsHeld& operator=(const RequirementsHeld&) = delete;

 private:
  void hold(CLI::App& app) {
    for (CLI::Option* o : app.get_options([](const CLI::Option* o) { return o->get_required(); })) {
      o->required(false);
      held_.push_back(o);
    }
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) hold(*sub);
  }
  std::vector<CLI::Option*> held_;
};

// The program's reader of its config file: the text by config_text.h's rules, every key in the section of
// a subcommand and one of its long options, every value one the option takes; what is handed to CLI11 is
// only the running command's settings that the command line left unset.
class Reader : public CLI::ConfigBase {
 public:
  explicit Reader(CLI::App& program) : program_(program) {}

  std::vector<CLI::ConfigItem> from_config(std::istream& input) const override {
    if (running_ == nullptr) return {};
    const std::string text(std::istreambuf_iterator<char>(input), {});
    ConfigText parsed = parse_config_text(text);
    if (!parsed.error.empty()) throw refusal(name() + " " + base::shown_name(parsed.error));
    // One item per option, its values in the file's order.
    std::vector<std::pair<std::string, std::string>> order;
    std::map<std::pair<std::string, std::string>, CLI::ConfigItem> items;
    std::map<std::pair<std::string, std::string>, std::vector<int>> lines;  // of each value
    for (const ConfigEntry& e : parsed.entries) {
      const std::pair<std::string, std::string> id{e.section, e.name};
      auto [at, fresh] = items.try_emplace(id);
      if (fresh) {
        order.push_back(id);
        at->second.parents = {e.section};
        at->second.name = e.name;
      }
      at->second.inputs.push_back(e.value);
      lines[id].push_back(e.line);
    }
    std::vector<CLI::ConfigItem> kept;
    for (const auto& id : order) {
      CLI::ConfigItem& item = items[id];
      if (item.parents.front().empty())
        throw refusal(
            name() + ": " +
            base::format(_("%s stands outside a section: put it in the section of its command, such "
                           "as [export]"),
                         base::shown_name(item.name).c_str()));
      CLI::App* sub = section(item);
      CLI::Option* option = option_of(*sub, item);
      check_values(*sub, *option, item, lines[id]);
      if (sub != running_) continue;  // another command's settings
      if (reaches_outside(item.name) && !outside_ok_)
        throw refusal(
            name() + ": [" + sub->get_name() + "] " +
            base::format(_("%s is not taken from a config file in a folder that is not yours alone: "
                           "give it on the command line, or name the file with --config"),
                         item.name.c_str()));
      if (option->count() > 0 || excluded(*option)) continue;  // the command line wins
      filled_.insert(option);
      taken_.push_back(item.name);
      kept.push_back(std::move(item));
    }
    return kept;
  }

  // Reads the file of this run for running, the command the command line chose; "" or the line that says
  // why the directory's file is passed over. Throws the refusal of a --config FILE that cannot be taken.
  std::string prepare(CLI::App* running) {
    running_ = nullptr;
    if (no_config_ && !given_path_.empty()) throw refusal("--config and --no-config exclude each other");
    if (no_config_ || running->get_name() == "help") return "";
    const bool given = !given_path_.empty();
    const std::string path = given ? given_path_ : kConfigFileName;
    ConfigBytes bytes = read_config_bytes(path);
    if (given && !bytes.why.empty()) throw refusal("--config: " + base::shown_name(path) + ": " + bytes.why);
    if (!bytes.found) return "";
    if (!bytes.why.empty()) return base::format(_("%s is not read: %s"), kDefaultShown, bytes.why.c_str());
    running_ = running;
    outside_ok_ = given || own_folder(".");
    text_ = std::move(bytes.text);
    return "";
  }

  const std::string& text() const { return text_; }
  bool read() const { return running_ != nullptr; }
  bool filled(const CLI::Option* option) const { return filled_.count(option) > 0; }
  const std::vector<std::string>& taken() const { return taken_; }

  std::string name() const { return given_path_.empty() ? kDefaultShown : base::shown_name(given_path_); }

  std::string given_path_;  // --config FILE
  bool pending_ = false;    // between the command line and the file
  bool no_config_ = false;  // --no-config

 private:
  CLI::App* section(const CLI::ConfigItem& item) const {
    const std::string& wanted = item.parents.front();
    const std::string shown = "[" + base::shown_name(wanted) + "]";
    if (wanted.find('.') != std::string::npos)
      throw refusal(name() + ": " + shown + ": " + _("a section is one command's name, such as [export]"));
    std::vector<CLI::App*> subs = program_.get_subcommands([](CLI::App*) { return true; });
    for (CLI::App* sub : subs)
      if (sub->get_name() == wanted) return sub;
    throw refusal(name() + ": " +
                  base::format(_("%s is no command of %s"), shown.c_str(), program_.get_name().c_str()) +
                  did_you_mean(wanted, names_of(subs), "[", "]"));
  }

  CLI::Option* option_of(CLI::App& sub, const CLI::ConfigItem& item) const {
    const std::vector<std::string> names = settable_names(sub);
    for (const std::string& n : names)
      if (n == item.name) return sub.get_option("--" + n);
    throw refusal(name() + ": [" + sub.get_name() + "] " +
                  base::format(_("%s is no option of %s %s"), base::shown_name(item.name).c_str(),
                               program_.get_name().c_str(), sub.get_name().c_str()) +
                  did_you_mean(item.name, names, "", ""));
  }

  // An option that the command line gave an option it excludes: the command line wins.
  static bool excluded(const CLI::Option& option) {
    for (const CLI::Option* other : option.get_excludes())
      if (other->count() > 0) return true;
    return false;
  }

  // Refuses a value the option does not take, naming the file, the line, the section and the key. A
  // switch (bom) is handed on as true or false.
  void check_values(const CLI::App& sub, CLI::Option& option, CLI::ConfigItem& item,
                    const std::vector<int>& lines) const {
    auto where = [&](std::size_t i) {
      return name() + ": " +
             base::format(_("line %d: %s"), lines[i], ("[" + sub.get_name() + "] " + item.name).c_str());
    };
    if (option.get_items_expected_max() <= 1 && item.inputs.size() > 1)
      throw refusal(where(1) +
                    base::format(_(" is given %zu times; it takes one value"), item.inputs.size()));
    if (option.get_items_expected_max() == 0)
      for (std::size_t i = 0; i < item.inputs.size(); ++i) {
        std::optional<bool> on = switch_value(item.inputs[i]);
        if (!on)
          throw refusal(
              where(i) + ": " +
              (item.inputs[i].empty() ? std::string(_("no value")) : base::shown_name(item.inputs[i])) +
              _(": not one of true, false, yes, no, on, off, 1, 0"));
        item.inputs[i] = *on ? "true" : "false";
      }
    for (int i = 0;; ++i) {
      CLI::Validator* v = nullptr;
      try {
        v = option.get_validator(i);
      } catch (const CLI::OptionNotFound&) {  // past the last one
        return;
      }
      for (std::size_t k = 0; k < item.inputs.size(); ++k) {
        std::string copy = item.inputs[k];
        if (std::string why = (*v)(copy); !why.empty())
          throw refusal(where(k) + ": " + base::shown_name(why));
      }
    }
  }

  CLI::App& program_;
  CLI::App* running_ = nullptr;  // the command whose settings are read; null when no file is read
  bool outside_ok_ = false;
  std::string text_;
  mutable std::set<const CLI::Option*> filled_;
  mutable std::vector<std::string> taken_;
};

std::shared_ptr<Reader> reader_of(const CLI::App& app) {
  return std::dynamic_pointer_cast<Reader>(app.get_config_formatter());
}

bool owner_is_user(uid_t uid) {
  return uid == ::geteuid() || uid == 0;
}

}  // namespace

std::string untrusted_file(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return _("not a regular file");
  if (!owner_is_user(st.st_uid))
    return base::format(_("owned by another user (uid %lu)"), static_cast<unsigned long>(st.st_uid));
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return _("writable by group or others");
  if (static_cast<unsigned long long>(st.st_size) > kMaxConfigFile)
    return base::format(_("larger than a config file may be (%zu KiB)"),
                        static_cast<std::size_t>(kMaxConfigFile / 1024));
  return "";
}

bool own_folder(const std::string& dir) {
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && owner_is_user(st.st_uid) &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool reaches_outside(std::string_view option) {
  static const char* const kOutward[] = {
      "out", "output", "key", "keys", "resubmitted", "judge-password-file", "listen", "data"};
  return std::any_of(std::begin(kOutward), std::end(kOutward), [&](const char* k) { return option == k; });
}

ConfigBytes read_config_bytes(const std::string& path) {
  ConfigBytes out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) {
    out.found = errno != ENOENT;
    out.why = errno == ELOOP ? _("a symbolic link") : std::strerror(errno);
    return out;
  }
  out.found = true;
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    out.why = std::strerror(errno);
  else
    out.why = untrusted_file(st);
  if (out.why.empty()) {
    // One byte more than may be taken, so that a file grown since fstat is still refused.
    out.text.resize(kMaxConfigFile + 1);
    std::size_t got = 0;
    while (got < out.text.size()) {
      ssize_t n = ::read(fd, out.text.data() + got, out.text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        out.why = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    out.text.resize(got);
    if (out.why.empty() && got > kMaxConfigFile)
      out.why = base::format(_("larger than a config file may be (%zu KiB)"),
                             static_cast<std::size_t>(kMaxConfigFile / 1024));
    if (!out.why.empty()) out.text.clear();
  }
  ::close(fd);
  return out;
}

void add_config_file(CLI::App& app) {
  auto reader = std::make_shared<Reader>(app);
  app.config_formatter(reader);
  app.allow_config_extras(CLI::config_extras_mode::error);
  app.fallthrough();  // --config after a subcommand's name is the program's
  app.add_option("--config", reader->given_path_,
                 wrap_help(_("Read options from FILE instead of ./logbook-report.ini: in a section per "
                             "command, [export], [judge], ..., any of its long options as name = value; "
                             "the command line wins. FILE must be yours and writable by you alone")))
      ->option_text(N_("FILE"))
      ->check([](const std::string& path) {
        // `--config "$UNSET"` names no file: never the directory's file in its place.
        return path.empty() ? std::string(_("an empty name names no file")) : std::string();
      })
      ->configurable(false);
  app.add_flag("--no-config", reader->no_config_, wrap_help(_("Read no config file")))->configurable(false);
}

void parse_with_config_file(CLI::App& app, int argc, const char* const* argv, std::ostream& err) {
  std::shared_ptr<Reader> reader = reader_of(app);
  // CLI11 reads `--config=`, nothing after the =, as --config with the next argument for FILE: the empty
  // name is refused as `--config ""` is, and no other argument is taken for the file.
  for (int i = 1; reader != nullptr && i < argc && std::string_view(argv[i]) != "--"; ++i)
    if (std::string_view(argv[i]) == "--config=")
      throw CLI::ValidationError("--config", _("an empty name names no file"));
  if (reader == nullptr) {
    app.parse(argc, argv);
    return;
  }
  {
    RequirementsHeld held(app);
    reader->pending_ = true;
    try {
      app.parse(argc, argv);
    } catch (...) {
      reader->pending_ = false;
      throw;
    }
    reader->pending_ = false;
  }
  std::vector<CLI::App*> chosen = app.get_subcommands();
  if (chosen.empty()) return;
  if (std::string passed = reader->prepare(chosen.front()); !passed.empty())
    err << app.get_name() << ": " << passed << '\n';
  std::istringstream text(reader->text());
  app.parse_from_stream(text);  // also checks the requirements, now that both are in
  if (std::optional<ConfigUse> use = config_used(app))
    err << app.get_name() << ": " << settings_line(*use, chosen.front()->get_name(), base::Tr::locale())
        << '\n';
}

bool settings_pending(const CLI::App& app) {
  std::shared_ptr<Reader> reader = reader_of(app);
  return reader != nullptr && reader->pending_;
}

bool from_config_file(const CLI::App& app, const CLI::Option* option) {
  std::shared_ptr<Reader> reader = reader_of(app);
  return reader != nullptr && reader->filled(option);
}

std::string config_file_name(const CLI::App& app) {
  std::shared_ptr<Reader> reader = reader_of(app);
  return reader != nullptr ? reader->name() : kDefaultShown;
}

std::optional<ConfigUse> config_used(const CLI::App& app) {
  std::shared_ptr<Reader> reader = reader_of(app);
  if (reader == nullptr || !reader->read()) return std::nullopt;
  return ConfigUse{reader->name(), reader->taken()};
}

std::string settings_line(const ConfigUse& use, const std::string& command, const base::Tr& tr) {
  return use.settings.empty()
             ? base::format(tr("settings from %s: none for %s"), use.file.c_str(), command.c_str())
             : base::format(tr("settings from %s: %s"), use.file.c_str(), joined(use.settings).c_str());
}

}  // namespace report
