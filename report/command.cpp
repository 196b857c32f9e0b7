#include "report/command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string_view>

#include "base/messages.h"
#include "base/text_format.h"

namespace report {

namespace {

void wrap_paragraph(std::string& out, std::string_view line, std::size_t width) {
  std::size_t lead = line.find_first_not_of(' ');
  if (lead == std::string_view::npos) return;
  std::size_t hang = 0;  // "  csv   the ...": the text after the first word
  if (lead > 0) hang = line.find_first_not_of(' ', line.find(' ', lead));
  if (hang == std::string_view::npos) hang = 0;
  out.append(line.substr(0, hang));
  std::size_t used = help_columns(line.substr(0, hang));
  bool first = true;
  for (std::size_t i = hang; i < line.size();) {
    std::size_t end = std::min(line.find(' ', i), line.size());
    std::string_view word = line.substr(i, end - i);
    i = end + 1;
    if (word.empty()) continue;
    if (!first && used + 1 + help_columns(word) > width) {
      out += '\n';
      out.append(hang, ' ');
      used = hang;
    } else if (!first) {
      out += ' ';
      ++used;
    }
    out += word;
    used += help_columns(word);
    first = false;
  }
}

}  // namespace

std::size_t help_columns(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
  return n;
}

std::string wrap_help(const std::string& text, std::size_t width) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    wrap_paragraph(
        out, std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start),
        width);
    if (end == std::string::npos) return out;
    out += '\n';
    start = end + 1;
  }
}

CLI::App& add_subcommand(CLI::App& parent, const std::string& name, const std::string& description,
                         const std::string& footer, bool several_files) {
  CLI::App* app = parent.add_subcommand(name, description);
  app->set_version_flag("--version", std::string("logbook-report ") + LOGBOOK_VERSION,
                        _("Show the version and exit"));
  std::string shared = base::format(
      _("The key: --key KEY, else the environment variable LOGBOOK_KEY, else the built-in key; a key logbook "
        "would refuse is refused here too (exit status 2). Exit status 2 also for a usage error. Any long "
        "option may also stand in logbook-report.ini in the current directory (or the file of --config FILE, "
        "given before or after the command), in the section [%s], as name = value; the command line wins. "
        "The file is read only when it is yours and writable by you alone; --no-config reads none."),
      name.c_str());
  if (several_files)
    shared +=
        std::string(" ") +
        _("Every file given is opened by the command itself: one that cannot be read gets one line on "
          "standard error naming it and the reason, and the other files are still processed; over several "
          "files the worst status wins.");
  app->footer(wrap_help(footer + "\n\n" + shared, kHelpColumns));
  return *app;
}

}  // namespace report
