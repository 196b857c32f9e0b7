#include "report/serve/judge_run.h"

#include <CLI/CLI.hpp>
#include <sstream>
#include <vector>

#include "report/cmd_judge.h"
#include "report/exit_status.h"

namespace report::serve {

namespace {

std::string without(std::string text, const std::string& prefix) {
  if (prefix.empty()) return text;
  for (std::size_t at; (at = text.find(prefix)) != std::string::npos;) text.erase(at, prefix.size());
  return text;
}

}  // namespace

JudgeOutcome judge_current(const std::string& current_dir, const std::string& out_dir,
                           const std::optional<std::string>& key, const std::string& keys_file,
                           const std::string& hide, const std::optional<std::string>& title,
                           const std::optional<std::string>& date) {
  std::vector<std::string> args = {"logbook-report", "judge", "--out", out_dir};
  for (const auto& [name, value] : {std::pair{"--title", title}, std::pair{"--date", date}})
    if (value) {
      args.push_back(name);
      args.push_back(*value);
    }
  if (key) {
    args.push_back("--key");
    args.push_back(*key);
  }
  CLI::App app;
  app.require_subcommand(1, 1);
  Command judge = add_judge(app);
  if (!keys_file.empty()) {
    if (!judge.app->get_option_no_throw("--keys")) {
      JudgeOutcome r;
      r.status = kExitTrouble;
      r.errors = "logbook-report: this judge takes no teams' own keys (--keys)\n";
      return r;
    }
    args.push_back("--keys");
    args.push_back(keys_file);
  }
  args.push_back(current_dir);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  JudgeOutcome r;
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
    r.status = judge.run(out, err);
  } catch (const CLI::ParseError& e) {
    err << e.what() << '\n';
    r.status = kExitTrouble;
  }
  std::string prefix = hide.empty() ? hide : hide + "/";
  r.summary = without(out.str(), prefix);
  r.errors = without(err.str(), prefix);
  std::size_t slash = keys_file.rfind('/');
  if (slash != std::string::npos) r.errors = without(r.errors, keys_file.substr(0, slash + 1));
  return r;
}

}  // namespace report::serve
