#include "report/usage_error.h"

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/help_format.h"

namespace report {

namespace {

// The program and the command the command line chose, in the order CLI11 checks them.
std::vector<const CLI::App*> parsed_apps(const CLI::App& program) {
  std::vector<const CLI::App*> apps = {&program};
  for (const CLI::App* sub : program.get_subcommands()) apps.push_back(sub);
  return apps;
}

std::vector<const CLI::Option*> options_of(const CLI::App& app) {
  return app.get_options([](const CLI::Option*) { return true; });
}

// An option's name as a message shows it: a positional by the name --help gives it.
std::string shown(const CLI::Option& o, const base::Tr& tr) {
  const std::string name = o.get_name();
  return o.get_positional() && !o.nonpositional() ? tr(name.c_str()) : name;
}

std::string type_in(const CLI::Option& o, const base::Tr& tr) {
  return &tr == &base::Tr::english() ? o.get_type_name() : shown_type_name(o);
}

// The arguments nobody took, as CLI11 lists them: the program's first, else the command's, last first.
std::string extras(const CLI::App& program, std::size_t& n) {
  std::vector<std::string> left;
  for (const CLI::App* app : parsed_apps(program))
    if (left = app->remaining(false); !left.empty()) break;
  n = left.size();
  std::string out;
  for (auto it = left.rbegin(); it != left.rend(); ++it) out += (out.empty() ? "" : " ") + *it;
  return out;
}

std::string extras_error(const CLI::App& program, const base::Tr& tr) {
  std::size_t n = 0;
  const std::string left = extras(program, n);
  if (n == 0) return "";
  return base::format(tr.plural("The following argument was not expected: %s",
                                "The following arguments were not expected: %s", n),
                      left.c_str());
}

std::string required_error(const CLI::App& program, const base::Tr& tr) {
  for (const CLI::App* app : parsed_apps(program))
    for (const CLI::Option* o : options_of(*app))
      if (o->get_required() && o->count() == 0)
        return base::format(tr("%s is required"), shown(*o, tr).c_str());
  return "";
}

std::string excludes_error(const CLI::App& program, const base::Tr& tr) {
  for (const CLI::App* app : parsed_apps(program))
    for (const CLI::Option* o : options_of(*app))
      if (o->count() > 0)
        for (const CLI::Option* other : o->get_excludes())
          if (other->count() > 0)
            return base::format(tr("%s excludes %s"), o->get_name().c_str(), other->get_name().c_str());
  return "";
}

// The option whose values the parse took but could not convert. CLI11 runs the options' callbacks in
// order, marks each as run before it converts, and stops at the one that fails: the last one marked.
const CLI::Option* unconverted(const CLI::App& program) {
  const CLI::Option* last = nullptr;
  for (const CLI::App* app : parsed_apps(program))
    for (const CLI::Option* o : options_of(*app))
      if (o->count() > 0 && o->get_callback_run()) last = o;
  return last;
}

std::string conversion_error(const CLI::App& program, const base::Tr& tr) {
  const CLI::Option* o = unconverted(program);
  if (o == nullptr) return "";
  std::string values;
  for (const std::string& v : o->results()) values += (values.empty() ? "" : ",") + v;
  return base::format(tr("Could not convert: %s = %s"), o->get_name().c_str(), values.c_str());
}

// The option the command line ends with ("--format" or "--format="), taking a value it was not given.
const CLI::Option* without_value(const CLI::App& program, const std::vector<std::string>& args) {
  if (args.empty()) return nullptr;
  std::string last = args.back();
  if (!last.empty() && last.back() == '=') last.pop_back();
  if (last.size() < 2 || last[0] != '-' || last.find('=') != std::string::npos) return nullptr;
  std::vector<const CLI::App*> apps = parsed_apps(program);
  for (auto it = apps.rbegin(); it != apps.rend(); ++it)  // the command's option before the program's
    if (const CLI::Option* o = (*it)->get_option_no_throw(last); o != nullptr && o->nonpositional())
      return o->get_items_expected_max() > 0 && o->count() == 0 ? o : nullptr;
  return nullptr;
}

std::string mismatch_error(const CLI::App& program, const std::vector<std::string>& args,
                           const base::Tr& tr) {
  for (const CLI::App* app : parsed_apps(program))
    for (const CLI::Option* o : options_of(*app)) {
      const int most = std::max(o->get_items_expected_max(), 1);
      if (o->nonpositional() && o->results().size() > static_cast<std::size_t>(most))
        return base::format(tr("%s: At Most %d required but received %zu"), o->get_name().c_str(), most,
                            o->results().size());
    }
  if (const CLI::Option* o = without_value(program, args))
    return base::format(tr("%s: %d required %s missing"), o->get_name().c_str(),
                        std::min(o->get_type_size_min(), o->get_items_expected_min()),
                        type_in(*o, tr).c_str());
  return "";
}

}  // namespace

std::string usage_error_in(const CLI::App& program, const CLI::ParseError& error,
                           const std::vector<std::string>& args, const base::Tr& tr) {
  if (dynamic_cast<const CLI::ExtrasError*>(&error)) return extras_error(program, tr);
  if (dynamic_cast<const CLI::RequiredError*>(&error)) return required_error(program, tr);
  if (dynamic_cast<const CLI::ExcludesError*>(&error)) return excludes_error(program, tr);
  if (dynamic_cast<const CLI::ConversionError*>(&error)) return conversion_error(program, tr);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return mismatch_error(program, args, tr);
  return "";
}

std::string usage_error_text(const CLI::App& program, const CLI::ParseError& error,
                             const std::vector<std::string>& args) {
  // Worded again only when the English wording finds the very error CLI11 reported: then the parse was
  // read right, and the locale's words say the same.
  const std::string english = usage_error_in(program, error, args, base::Tr::english());
  if (english.empty() || english != error.what()) return base::shown_name(error.what());
  return base::shown_name(usage_error_in(program, error, args, base::Tr::locale()));
}

}  // namespace report
