#include "report/completion.h"

#include <CLI/CLI.hpp>
#include <vector>

#include "report/export/cabrillo_header.h"
#include "report/export/formats.h"
#include "report/export/options.h"

namespace report {

namespace {

// What the word after an option is.
enum class Value { none, words, directory, files, report_files, imported_files, output, config };

struct Completed {
  std::string names;  // "--format" or "-o|--output": a pattern of bash's case
  Value value = Value::none;
  std::string words;  // for Value::words: "cabrillo adif csv"
};

// The words an option's validator lists, as CLI11 shows them in its type name ("FORMAT:{text,json,csv}").
std::string listed_words(const CLI::Option& o) {
  const std::string type = o.get_type_name();
  const std::size_t open = type.find('{');
  const std::size_t close = type.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return {};
  std::string words = type.substr(open + 1, close - open - 1);
  for (char& c : words)
    if (c == ',') c = ' ';
  return words;
}

// The values of export's options that check them against a list of their own rather than CLI11's.
std::string export_values(const CLI::Option& o) {
  std::string words;
  auto add = [&](std::string_view w) { words += (words.empty() ? "" : " ") + std::string(w); };
  auto list = [&](CabrilloList l) {
    for (std::string_view v : cabrillo_values(l)) add(v);
  };
  if (o.check_lname("mode"))
    for (const ModeNames& m : modes()) add(m.option);
  if (o.check_lname("band"))
    for (const Band& b : bands()) add(b.name);
  if (o.check_lname("power")) list(CabrilloList::power);
  if (o.check_lname("station")) list(CabrilloList::station);
  if (o.check_lname("transmitter")) list(CabrilloList::transmitter);
  return words;
}

Completed completed(const CLI::Option& o, bool in_export) {
  Completed c;
  for (const std::string& s : o.get_snames()) c.names += (c.names.empty() ? "-" : "|-") + s;
  for (const std::string& l : o.get_lnames()) c.names += (c.names.empty() ? "--" : "|--") + l;
  if (o.get_items_expected_max() == 0) return c;  // a flag
  const std::string type = o.get_type_name();
  const std::string kind = type.substr(0, type.find(':'));
  if (c.words = listed_words(o); c.words.empty() && in_export) c.words = export_values(o);
  if (!c.words.empty()) {
    c.value = Value::words;
  } else if (o.check_lname("config")) {
    c.value = Value::config;
  } else if (o.check_lname("output")) {
    c.value = in_export ? Value::output : Value::report_files;  // import writes a report file
  } else if (kind == "DIR") {
    c.value = Value::directory;
  } else if (kind == "FILE") {
    c.value = Value::files;
  } else {
    c.value = Value::words;  // a value of the user's own (a key, a title, a number): nothing to offer
  }
  return c;
}

std::vector<Completed> options_of(const CLI::App& app) {
  std::vector<Completed> out;
  for (const CLI::Option* o : app.get_options([](const CLI::Option* o) { return o->nonpositional(); }))
    out.push_back(completed(*o, app.get_name() == "export"));
  return out;
}

// What a command's words that are no option are: report files, directories too, or command names.
Value positional_value(const CLI::App& app) {
  for (const CLI::Option* o : app.get_options([](const CLI::Option* o) { return !o->nonpositional(); })) {
    if (o->get_name() == "COMMAND") return Value::words;
    return app.get_name() == "import" ? Value::imported_files : Value::report_files;
  }
  return Value::none;
}

std::string all_names(const std::vector<Completed>& options) {
  std::string names;
  for (const Completed& c : options) {
    std::string n = c.names;
    for (char& ch : n)
      if (ch == '|') ch = ' ';
    names += (names.empty() ? "" : " ") + n;
  }
  return names;
}

// The bash that offers the value of one option.
std::string offer(const Completed& c) {
  switch (c.value) {
    case Value::words:
      return "_logbook_report_words \"" + c.words + "\"";
    case Value::directory:
      return "_logbook_report_files -d";
    case Value::files:
      return "_logbook_report_files";
    case Value::config:
      return "_logbook_report_files ini";
    case Value::output:
      return "_logbook_report_files \"$(_logbook_report_extensions \"$format\")\"";
    case Value::report_files:
      return "_logbook_report_files log";
    case Value::imported_files: {
      std::string exts;  // of the formats import reads
      for (const Format* f : import_formats())
        for (std::string_view e : f->extensions) exts += (exts.empty() ? "" : " ") + std::string(e);
      return "_logbook_report_files \"" + exts + "\"";
    }
    case Value::none:
      break;
  }
  return "return 1";
}

}  // namespace

std::string bash_completion(const CLI::App& program) {
  const std::string name = program.get_name();
  std::vector<const CLI::App*> commands = program.get_subcommands([](const CLI::App*) { return true; });
  std::vector<Completed> program_options = options_of(program);
  std::string command_names;
  for (const CLI::App* c : commands) command_names += (command_names.empty() ? "" : " ") + c->get_name();

  std::string s;
  s += "# Bash completion for " + name +
       ": its commands, each command's options, the values an option lists, report files\n"
       "# (*.log) where a command takes them, and for export's -o the files of the format asked for.\n"
       "# Written by `" +
       name + " help --completion bash`, from the program's own command line.\n\n";

  // The extensions of each format, for export's -o.
  s += "_logbook_report_extensions() {\n  case $1 in\n";
  for (const Format& f : formats()) {
    std::string exts;
    for (std::string_view e : f.extensions) exts += (exts.empty() ? "" : " ") + std::string(e);
    s += "    " + std::string(f.name) + ") echo \"" + exts + "\" ;;\n";
  }
  s += "  esac\n}\n\n";

  s += R"(_logbook_report_words() {
  COMPREPLY=($(compgen -W "$1" -- "$cur"))
}

# Files whose names end in one of the extensions given (in upper or lower case; every file for none),
# and directories to go on into; -d: directories alone.
_logbook_report_files() {
  local f e
  COMPREPLY=()
  compopt -o filenames 2>/dev/null || true
  if [[ $1 == -d ]]; then
    COMPREPLY=($(compgen -d -- "$cur"))
    return 0
  fi
  while IFS= read -r f; do
    if [[ -d $f || -z $1 ]]; then
      COMPREPLY+=("$f")
      continue
    fi
    for e in $1; do
      if [[ ${f,,} == *.${e,,} ]]; then
        COMPREPLY+=("$f")
        break
      fi
    done
  done < <(compgen -f -- "$cur")
  return 0
}

)";

  s += "_logbook_report() {\n"
       "  local cur=${COMP_WORDS[COMP_CWORD]} prev= command= format= i w\n"
       "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
       "  # --name=value: bash splits it at the '='.\n"
       "  if [[ $cur == = ]]; then\n"
       "    cur=\n"
       "  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
       "    prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
       "  fi\n"
       "  # The command, and the --format asked for, in the words before the cursor; an option's value is\n"
       "  # never taken for a command.\n"
       "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
       "    w=${COMP_WORDS[i]}\n"
       "    case $w in\n"
       "      --format)\n"
       "        format=${COMP_WORDS[i + 1]}\n"
       "        [[ $format == = ]] && format=${COMP_WORDS[i + 2]} ;;\n"
       "    esac\n"
       "    if [[ -z $command ]]; then\n"
       "      case $w in\n";
  std::string program_takes;
  for (const Completed& c : program_options)
    if (c.value != Value::none) program_takes += (program_takes.empty() ? "" : "|") + c.names;
  if (!program_takes.empty()) s += "        " + program_takes + ") ((i++)) ;;\n";
  for (const CLI::App* c : commands) s += "        " + c->get_name() + ") command=$w ;;\n";
  s += "      esac\n"
       "    else\n"
       "      case $command:$w in\n";
  for (const CLI::App* c : commands)
    for (const Completed& o : options_of(*c))
      if (o.value != Value::none) {
        std::string pattern;
        std::string names = o.names + "|";
        for (std::size_t at = 0, bar; (bar = names.find('|', at)) != std::string::npos; at = bar + 1)
          pattern += (pattern.empty() ? "" : "|") + c->get_name() + ":" + names.substr(at, bar - at);
        s += "        " + pattern + ") ((i++)) ;;\n";
      }
  s += "      esac\n"
       "    fi\n"
       "  done\n\n"
       "  # The value of the option before the cursor.\n"
       "  case $command:$prev in\n";
  for (const Completed& o : program_options)
    if (o.value != Value::none) {
      std::string pattern;
      std::string names = o.names + "|";
      for (std::size_t at = 0, bar; (bar = names.find('|', at)) != std::string::npos; at = bar + 1)
        pattern += (pattern.empty() ? "*:" : "|*:") + names.substr(at, bar - at);
      s += "    " + pattern + ")\n      " + offer(o) + "\n      return ;;\n";
    }
  for (const CLI::App* c : commands)
    for (const Completed& o : options_of(*c))
      if (o.value != Value::none) {
        std::string pattern;
        std::string names = o.names + "|";
        for (std::size_t at = 0, bar; (bar = names.find('|', at)) != std::string::npos; at = bar + 1)
          pattern += (pattern.empty() ? "" : "|") + c->get_name() + ":" + names.substr(at, bar - at);
        s += "    " + pattern + ")\n      " + offer(o) + "\n      return ;;\n";
      }
  s += "  esac\n\n"
       "  # An option of the command (or of the program, before the command).\n"
       "  if [[ $cur == -* ]]; then\n"
       "    case $command in\n";
  for (const CLI::App* c : commands)
    s += "      " + c->get_name() + ") _logbook_report_words \"" + all_names(options_of(*c)) +
         " --config\" ;;\n";  // the program's --config goes after the command too
  s += "      *) _logbook_report_words \"" + all_names(program_options) +
       "\" ;;\n"
       "    esac\n"
       "    return\n"
       "  fi\n\n"
       "  # The command, then what the command takes.\n"
       "  case $command in\n"
       "    '') _logbook_report_words \"" +
       command_names + "\" ;;\n";
  for (const CLI::App* c : commands) {
    const Value v = positional_value(*c);
    if (v == Value::none) continue;
    Completed positional;
    positional.value = v;
    positional.words = command_names;
    s += "    " + c->get_name() + ") " + offer(positional) + " ;;\n";
  }
  s += "  esac\n"
       "}\n\n"
       "complete -F _logbook_report " +
       name + "\n";
  return s;
}

}  // namespace report
