#include "report/command_line.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/config_file.h"
#include "report/exit_status.h"
#include "report/nearest_name.h"
#include "report/usage_error.h"

namespace report {

namespace {

std::vector<const CLI::App*> commands_of(const CLI::App& app) {
  return app.get_subcommands(std::function<bool(const CLI::App*)>());
}

std::vector<std::string> command_names(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : commands_of(app)) names.push_back(sub->get_name());
  return names;
}

// What stands before the command's name: the name, or an option the program does not have there.
struct CommandWord {
  std::string word;            // "" when there is none before "--" or the end
  std::string foreign_option;  // an option before the name that is none of the program's own
};

CommandWord command_word(const CLI::App& app, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") return {};
    if (a.size() > 1 && a[0] == '-') {
      const std::string name = a.substr(0, a.find('='));
      const CLI::Option* o = app.get_option_no_throw(name);
      if (o == nullptr) return {"", name};
      if (name == a && o->get_expected_min() > 0) ++i;  // its value is the next word
      continue;
    }
    return {a, ""};
  }
  return {};
}

// An option written "--name=" with nothing after the "=", before the last word: CLI11 would take the next
// word for its value ("--dupe-window= 5 RK3A.log" as a window of 5), and that word may be a file or the
// command. --config= is the config reader's, which refuses it as an empty name wherever it stands; at the
// end of the line it is an option missing its value, which the usage errors word.
std::string empty_before_the_end(int argc, const char* const* argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") return "";
    if (a.size() > 3 && a.starts_with("--") && a.find('=') == a.size() - 1 && a != "--config=")
      return std::string(a.substr(0, a.size() - 1));
  }
  return "";
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i)
    out += (i == 0 ? "" : i + 1 == names.size() ? _(" or ") : ", ") + names[i];
  return out;
}

}  // namespace

const CLI::App* find_command(const CLI::App& app, const std::string& name) {
  for (const CLI::App* sub : commands_of(app))
    if (sub->check_name(name)) return sub;
  return nullptr;
}

std::string unknown_command(const CLI::App& app, const std::string& name) {
  const std::vector<std::string> names = command_names(app);
  const std::string near = nearest_name(name, names);
  return near.empty()
             ? base::format(_("unknown command '%s' (the commands are %s)"), name.c_str(),
                            joined(names).c_str())
             : base::format(_("unknown command '%s' (did you mean '%s'?)"), name.c_str(), near.c_str());
}

std::optional<int> parse_command_line(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                                      std::ostream& err) {
  const std::string program = app.get_name();
  const CommandWord first = command_word(app, argc, argv);
  if (!first.word.empty() && find_command(app, first.word) == nullptr) {
    err << program << ": " << base::shown_name(unknown_command(app, first.word)) << "\n"
        << base::format(_("Run '%s --help' for the commands."), program.c_str()) << "\n";
    return kExitTrouble;
  }
  if (!first.foreign_option.empty()) {
    std::vector<std::string> with;  // the commands that have it
    for (const CLI::App* sub : commands_of(app))
      if (sub->get_option_no_throw(first.foreign_option) != nullptr) with.push_back(sub->get_name());
    err << program << ": "
        << base::shown_name(with.empty()
                                ? base::format(_("unknown option %s"), first.foreign_option.c_str())
                                : base::format(_("%s is an option of %s: give it after the command's name"),
                                               first.foreign_option.c_str(), joined(with).c_str()))
        << "\n"
        << base::format(_("Run '%s --help' for more information."), program.c_str()) << "\n";
    return kExitTrouble;
  }
  try {
    if (const std::string name = empty_before_the_end(argc, argv); !name.empty())
      throw CLI::ValidationError(name, base::format(_("nothing after the '=': write %s=VALUE or %s VALUE"),
                                                    name.c_str(), name.c_str()));
    parse_with_config_file(app, argc, argv, err);
    if (app.get_subcommands().empty())
      throw CLI::RequiredError(
          base::format(_("a command is required: %s"), joined(command_names(app)).c_str()),
          CLI::ExitCodes::RequiredError);
    return std::nullopt;
  } catch (const CLI::Success& e) {  // --help or --version
    return app.exit(e, out, err) == 0 ? kExitOk : kExitTrouble;
  } catch (const CLI::ParseError& e) {
    std::string where = program;
    for (const CLI::App* sub : app.get_subcommands()) where += " " + sub->get_name();
    if (app.get_subcommands().empty() && !first.word.empty()) where += " " + first.word;  // refused unparsed
    err << program << ": " << usage_error_text(app, e, std::vector<std::string>(argv + 1, argv + argc))
        << "\n"
        << base::format(_("Run '%s --help' for more information."), where.c_str()) << "\n";
    return kExitTrouble;
  }
}

}  // namespace report
