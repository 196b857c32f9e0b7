#include "report/show_text.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "base/counted.h"
#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/check.h"
#include "report/cp866_text.h"

namespace report {

namespace {

constexpr std::size_t kLabelColumns = 21;  // "  Date of birth      " and the like

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t columns(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += is_continuation(c) ? 0 : 1;
  return n;
}

// The byte length of the first `cols` characters of utf8.
std::size_t prefix_bytes(std::string_view utf8, std::size_t cols) {
  std::size_t i = 0;
  for (std::size_t n = 0; i < utf8.size(); ++i) {
    if (!is_continuation(utf8[i]) && n++ == cols) break;
  }
  return i;
}

// prefix (of `indent` columns), then text broken into lines that fit kTextColumns, at a blank where there
// is one; each line after the first starts with `indent` blanks.
void end_line(std::string& out) {
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out.push_back('\n');
}

void append_wrapped(std::string& out, std::string_view prefix, std::string_view text, std::size_t indent) {
  const std::size_t room = kTextColumns - indent;
  out.append(prefix);
  for (;;) {
    if (columns(text) <= room) {
      out.append(text);
      return end_line(out);
    }
    std::size_t cut = prefix_bytes(text, room);
    std::size_t next = cut;
    std::size_t blank = text.substr(0, cut + 1).rfind(' ');
    if (blank != std::string_view::npos && blank > 0) cut = blank, next = blank + 1;
    out.append(text.substr(0, cut));
    end_line(out);
    text.remove_prefix(next);
    out.append(indent, ' ');
  }
}

void append_field(std::string& out, std::string_view label, std::string_view cp866_value) {
  std::string prefix = "  " + std::string(label);
  prefix.append(kLabelColumns - std::min(columns(prefix), kLabelColumns), ' ');  // columns, not bytes
  append_wrapped(out, prefix, cp866_to_utf8(cp866_value), kLabelColumns);
}

void append_heading(std::string& out, std::string_view heading) {
  append_wrapped(out, "", heading, 0);
  out.append(std::min(columns(heading), kTextColumns), '=');
  out.push_back('\n');
}

}  // namespace

std::string show_text(const ReportFile& file) {
  const logfile::Report& report = file.decoded.report;
  std::string out;
  append_heading(out, base::shown_name(file.path));
  out += std::string("\n") + _("Entry") + "\n";
  append_field(out, _("Call sign"), entry_field(report.call, logfile::kCallValue));
  append_field(out, _("Position number"), entry_field(report.position, logfile::kPositionValue));
  append_field(out, _("Claimed points"), entry_field(report.rezult, logfile::kRezultValue));
  for (std::size_t k = 0; k < report.members.size(); ++k) {
    const logfile::Member& m = report.members[k];
    out += "\n" + base::format(_("Member %zu"), k + 1) + "\n";
    append_field(out, _("Full name"), record_field(m.full_name));
    append_field(out, _("Date of birth"), record_field(m.birth_date));
    append_field(out, _("QTH"), record_field(m.qth));
    append_field(out, _("Sports rank"), record_field(m.rank));
    append_field(out, _("Call sign"), record_field(m.callsign));
  }
  out += "\n" + base::format(_("Log: %s, %s"), base::counted(report.lines.size(), "line", "lines").c_str(),
                             base::counted(count_contacts(report), "contact", "contacts").c_str());
  if (report.lines.size() > logfile::kMaxLines)
    out +=
        base::format(_(" (more than the %zu logbook loads)"), static_cast<std::size_t>(logfile::kMaxLines));
  // TRANSLATORS: the heading of the log's table: each word above its column (Line: 6 columns wide, NN from
  // column 9, Time from 14, Call from 20, Received from 26, Sent from 36).
  out += std::string("\n") + _("  Line  NN   Time  Call  Received  Sent") + "\n";
  for (std::size_t i = 0; i < report.lines.size(); ++i) {
    const logfile::Line& line = report.lines[i];
    char number[24];
    std::snprintf(number, sizeof number, "%6zu", i + 1);
    out += number;
    for (std::size_t f = 0; f < 5; ++f) {
      out += f == 4 ? "    " : "  ";
      out += cp866_to_utf8(logfile::field_text(line, f));
    }
    if (!logfile::is_contact(line)) out += _("  not a contact");
    out += '\n';
  }
  return out;
}

}  // namespace report
