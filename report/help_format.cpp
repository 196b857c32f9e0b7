#include "report/help_format.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <vector>

#include "base/messages.h"
#include "report/command.h"

namespace report {

namespace {

// The names CLI11 gives the groups of a help by default; ours are none else.
[[maybe_unused]] constexpr const char* kGroupNames[] = {N_("Options"), N_("Subcommands")};

// "  name" padded to `width` columns, then the description, its further lines under its first; a name as
// wide as the column or wider stands on a line of its own.
std::string help_line(const std::string& name, const std::string& description, std::size_t width) {
  std::string out = "  " + name;
  std::size_t used = 2 + help_columns(name);
  if (description.empty()) return out.append(width > used ? width - used : 0, ' ') + "\n";
  if (used >= width)
    out += "\n" + std::string(width, ' ');
  else
    out.append(width - used, ' ');
  for (char c : description) {
    out += c;
    if (c == '\n') out.append(width, ' ');
  }
  return out + "\n";
}

// What the option's checks add to its type name (":{text,json,csv}"), each after a colon.
std::string checks_suffix(const CLI::Option& option) {
  // get_validator has no const overload; it only looks the check up.
  auto& looked_up = const_cast<CLI::Option&>(option);
  std::string suffix;
  for (int i = 0;; ++i) {
    const CLI::Validator* v = nullptr;
    try {
      v = looked_up.get_validator(i);
    } catch (const CLI::OptionNotFound&) {  // past the last one
      return suffix;
    }
    if (std::string d = v->get_description(); !d.empty()) suffix += ":" + d;
  }
}

}  // namespace

HelpFormatter::HelpFormatter() {
  label("Usage", _("Usage"));
  label("OPTIONS", _("OPTIONS"));
  label("SUBCOMMAND", _("SUBCOMMAND"));
  label("SUBCOMMANDS", _("SUBCOMMANDS"));
  label("Positionals", _("Positionals"));
  label("REQUIRED", _("REQUIRED"));
  label("Excludes", _("Excludes"));
  label("Needs", _("Needs"));
  label("Env", _("Env"));
}

std::string HelpFormatter::make_group(std::string group, bool is_positional,
                                      std::vector<const CLI::Option*> opts) const {
  std::string out = "\n" + std::string(_(group.c_str())) + ":\n";
  for (const CLI::Option* opt : opts) out += make_option(opt, is_positional);
  return out;
}

std::string HelpFormatter::make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const {
  std::string out;
  std::vector<std::string> groups;  // in the order the commands name them, each once whatever its case
  auto same = [](const std::string& a, const std::string& b) {
    return CLI::detail::to_lower(a) == CLI::detail::to_lower(b);
  };
  for (const CLI::App* sub : app->get_subcommands({})) {
    if (sub->get_name().empty()) {
      if (!sub->get_group().empty()) out += make_expanded(sub);
      continue;
    }
    const std::string& group = sub->get_group();
    if (!group.empty() &&
        std::none_of(groups.begin(), groups.end(), [&](const std::string& g) { return same(g, group); }))
      groups.push_back(group);
  }
  for (const std::string& group : groups) {
    out += "\n" + std::string(_(group.c_str())) + ":\n";
    for (const CLI::App* sub :
         app->get_subcommands([&](const CLI::App* s) { return same(s->get_group(), group); })) {
      if (sub->get_name().empty()) continue;
      if (mode == CLI::AppFormatMode::All)
        out += sub->help(sub->get_name(), CLI::AppFormatMode::Sub) + "\n";
      else
        out += make_subcommand(sub);
    }
  }
  return out;
}

// A command's line in the program's list, its description broken to the width an option's has.
std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
  return help_line(sub->get_display_name(true), wrap_help(sub->get_description()), get_column_width());
}

std::string HelpFormatter::make_option(const CLI::Option* opt, bool is_positional) const {
  return help_line(make_option_name(opt, is_positional) + make_option_opts(opt), make_option_desc(opt),
                   get_column_width());
}

std::string HelpFormatter::make_option_name(const CLI::Option* opt, bool is_positional) const {
  return is_positional ? shown_positional_name(*opt) : opt->get_name(false, true);
}

std::string HelpFormatter::make_option_opts(const CLI::Option* opt) const {
  if (!opt->get_option_text().empty()) return " " + std::string(_(opt->get_option_text().c_str()));
  std::string out;
  if (opt->get_type_size() != 0) {
    if (!opt->get_type_name().empty()) out += " " + shown_type_name(*opt);
    if (!opt->get_default_str().empty()) out += "=" + opt->get_default_str();
    if (opt->get_expected_max() == CLI::detail::expected_max_vector_size)
      out += " ...";
    else if (opt->get_expected_min() > 1)
      out += " x " + std::to_string(opt->get_expected());
    if (opt->get_required()) out += " " + get_label("REQUIRED");
  }
  if (!opt->get_envname().empty()) out += " (" + get_label("Env") + ":" + opt->get_envname() + ")";
  if (!opt->get_needs().empty()) {
    out += " " + get_label("Needs") + ":";
    for (const CLI::Option* o : opt->get_needs()) out += " " + o->get_name();
  }
  if (!opt->get_excludes().empty()) {
    out += " " + get_label("Excludes") + ":";
    for (const CLI::Option* o : opt->get_excludes()) out += " " + o->get_name();
  }
  return out;
}

void use_help_format(CLI::App& program) {
  program.formatter(std::make_shared<HelpFormatter>());
  program.set_help_flag("-h,--help", _("Print this help message and exit"));
}

std::string shown_type_name(const CLI::Option& option) {
  const std::string full = option.get_type_name();
  const std::string suffix = checks_suffix(option);
  if (suffix.size() > full.size() || full.compare(full.size() - suffix.size(), suffix.size(), suffix) != 0)
    return full;
  const std::string name = full.substr(0, full.size() - suffix.size());
  return (name.empty() ? name : std::string(_(name.c_str()))) + suffix;
}

std::string shown_positional_name(const CLI::Option& option) {
  const std::string name = option.get_name(true, false);
  return name.empty() ? name : _(name.c_str());
}

}  // namespace report
