#include "report/serve/judge_run.h"

#include <CLI/CLI.hpp>
#include <sstream>
#include <vector>

#include "report/cmd_judge.h"
#include "report/config_file.h"
#include "report/config_text.h"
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
                           const std::optional<std::string>& date, const std::string& lang) {
  std::vector<std::string> args = {"logbook-report", "judge", "--out", out_dir};
  if (lang != "en") {
    args.push_back("--lang");
    args.push_back(lang);
  }
  for (const auto& [name, value] : {std::pair{"--title", title}, std::pair{"--date", date}})
    if (value) {
      args.push_back(name);
      args.push_back(*value);
    }
  if (key) {
    args.push_back("--key");
    args.push_back(*key);
  }
  // The [judge] section of logbook-report.ini in the data directory: its options as the command line's,
  // before those the robot gives (which win). The file is the robot's operator's, read with the config
  // file's own checks and rules; outward keys do nothing here: --out and the inputs are the robot's.
  std::string settings_error;
  if (!hide.empty()) {
    std::string path = hide + "/" + kConfigFileName;
    ConfigBytes bytes = read_config_bytes(path);
    if (bytes.found && !bytes.why.empty()) {
      settings_error = std::string(kConfigFileName) + ": " + bytes.why;
    } else if (bytes.found) {
      ConfigText text = parse_config_text(bytes.text);
      if (!text.error.empty()) settings_error = std::string(kConfigFileName) + ": " + text.error;
      std::vector<std::string> from_file;
      for (const ConfigEntry& e : text.entries) {
        if (e.section != "judge") continue;
        if (e.name == "out" || e.name == "key" || e.name == "keys") {
          settings_error = std::string(kConfigFileName) + ": [judge] " + e.name +
                           ": not taken by the robot (give --key or --keys to logbook-report serve)";
          break;
        }
        if ((e.name == "title" && title) || (e.name == "date" && date)) continue;  // the robot's own win
        from_file.push_back("--" + e.name + "=" + e.value);
      }
      args.insert(args.begin() + 2, from_file.begin(), from_file.end());
    }
  }
  if (!settings_error.empty()) {
    JudgeOutcome r;
    r.status = kExitTrouble;
    r.errors = "logbook-report: " + settings_error + "\n";
    return r;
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
