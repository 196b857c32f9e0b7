#include "report/serve/upload.h"

#include <vector>

#include "base/ascii.h"
#include "base/text_format.h"
#include "report/cmd_check.h"
#include "report/cp866_text.h"
#include "report/import/cabrillo_reader.h"
#include "report/import/import_log.h"
#include "report/judge/inputs.h"
#include "report/report_file.h"

namespace report::serve {

namespace {

bool same_key(const logfile::Key& a, const logfile::Key& b) {
  return a.bytes == b.bytes;
}

// A team call sign as current/ names its file: letters and digits, upper case; "" when it is none.
std::string plain_team(std::string team) {
  bool plain = !team.empty();
  for (char& c : team) {
    plain = plain && (con::is_letter(c) || con::is_digit(c));
    if (con::is_lower(c)) c = static_cast<char>(c - 'a' + 'A');
  }
  return plain ? team : std::string();
}

import::Imported imported(std::string_view bytes){
    return import::import_log(bytes, import::Format::cabrillo, import::Refused::placeholder);
}  // namespace

UploadVerdict judge_cabrillo(std::string_view bytes, const CheckOptions& options) {
  UploadVerdict v;
  import::Imported im = imported(bytes);
  if (!im.error.empty()) {
    v.reason = refusal::cabrillo_unreadable(im.error.in(*options.tr), *options.tr);
    return v;
  }
  const std::string team = plain_team(std::string(logfile::team_call(im.report)));
  if (team.empty() || team == "NONE") {
    v.reason = refusal::cabrillo_no_call_sign(*options.tr);
    return v;
  }
  std::string lines;
  for (const import::LineNote& n : im.refused) {
    lines += team + ".cbr:" + std::to_string(n.line) + (*options.tr)(": error: ") + (*options.tr)("refused") +
             ": " + n.text.in(*options.tr) + "\n";
    ++v.errors;
  }
  for (const import::LineNote& n : im.ignored) {
    lines += team + ".cbr:" + std::to_string(n.line) + (*options.tr)(": warning: ") +
             (*options.tr)("ignored") + ": " + n.text.in(*options.tr) + "\n";
    ++v.warnings;
  }
  logfile::Decoded decoded;
  decoded.report = std::move(im.report);
  decoded.record_bytes = logfile::kRecordsSize;
  decoded.entries = 3;
  std::vector<Finding> findings = check_report(decoded, options);
  for (const Finding& f : findings) (f.severity == Severity::error ? v.errors : v.warnings) += 1;
  const logfile::Report& report = decoded.report;
  v.findings = lines + format_findings(team + ".log", findings, report.lines.size(), count_contacts(report),
                                       *options.tr);
  for (const Finding& f : findings)
    if (f.line > 0 && f.line <= report.lines.size())
      v.keyed[f.line] = cp866_to_utf8(report.lines[f.line - 1].view());
  v.accepted = true;
  v.team = team;
  return v;
}

}  // namespace report::serve

std::string current_report(const std::string& team, std::string_view bytes, const logfile::Key& key,
                           const std::map<std::string, logfile::Key>& own_keys) {
  if (!import::looks_like_cabrillo(bytes)) return std::string(bytes);
  auto own = own_keys.find(team + ".log");
  return logfile::encode(imported(bytes).report, own == own_keys.end() ? key : own->second).bytes;
}

UploadVerdict judge_upload(std::string_view bytes, const logfile::Key& key,
                           const std::map<std::string, logfile::Key>& own_keys, const CheckOptions& options,
                           const std::string& file_name) {
  if (import::looks_like_cabrillo(bytes)) return judge_cabrillo(bytes, options);
  UploadVerdict v;
  logfile::Key used = key;
  ReportFile file = decode_report("", bytes, key);
  for (auto it = own_keys.begin(); file.fault == ReadFault::other_key && it != own_keys.end(); ++it) {
    used = it->second;
    file = decode_report("", bytes, used);
  }
  if (file.fault != ReadFault::none) {
    const bool cut = file.fault == ReadFault::cut_in_records || file.fault == ReadFault::cut_in_entries;
    v.reason = file.fault == ReadFault::other_key ? refusal::other_key(*options.tr)
               : cut                              ? refusal::cut_short(*options.tr)
               : bytes.empty()                    ? refusal::empty(*options.tr)
                                                  : refusal::not_a_report(*options.tr);
    // As the judge takes such a file from a folder: its team's report, not checked. The client's name is
    // looked at only for its call sign (the judge's rule for a file name), never used as a path.
    if (file.fault == ReadFault::other_key || cut) {
      std::string base = file_name.substr(
          file_name.find_last_of("/\\") == std::string::npos ? 0 : file_name.find_last_of("/\\") + 1);
      file.path = base;
      v.not_checked = plain_team(judge::team_of(file).call);
    }
    return v;
  }
  // The call sign names the team's file under current/, so it must be a plain name.
  const std::string team = plain_team(std::string(logfile::team_call(file.decoded.report)));
  if (team.empty()) {
    v.reason = refusal::no_call_sign(*options.tr);
    return v;
  }
  auto own = own_keys.find(team + ".log");
  if (!same_key(used, own == own_keys.end() ? key : own->second)) {
    v.reason = own == own_keys.end() ? refusal::not_the_contest_key(team, *options.tr)
                                     : refusal::not_the_team_key(team, *options.tr);
    return v;
  }
  std::vector<Finding> findings = check_report(file.decoded, options);
  for (const Finding& f : findings) (f.severity == Severity::error ? v.errors : v.warnings) += 1;
  const logfile::Report& report = file.decoded.report;
  v.findings =
      format_findings(team + ".log", findings, report.lines.size(), count_contacts(report), *options.tr);
  for (const Finding& f : findings)
    if (f.line > 0 && f.line <= report.lines.size())
      v.keyed[f.line] = cp866_to_utf8(report.lines[f.line - 1].view());
  v.accepted = true;
  v.team = team;
  return v;
}

namespace refusal {

std::string other_key(const base::Tr& tr) {
  return tr(
      "This file was written with another key. Save it again in the program with the contest's key, or ask "
      "the judges which key to use.");
}
std::string cut_short(const base::Tr& tr) {
  return tr(
      "This file is cut short: it ends before the report does. Send the whole file CALL.log again, as the "
      "program saved it in its folder.");
}
std::string empty(const base::Tr& tr) {
  return tr("This file is empty. Send CALL.log, the file the program saved for your team in its folder.");
}
std::string not_a_report(const base::Tr& tr) {
  return tr(
      "This file is not a report of the program. Send CALL.log, the file the program saved for your team in "
      "its folder.");
}
std::string no_call_sign(const base::Tr& tr) {
  return tr(
      "The report names no team call sign of letters and digits. Key your team's call sign in the entry "
      "(Заявка) in the program, save, and send the file again.");
}
std::string not_the_contest_key(const std::string& team, const base::Tr& tr) {
  return base::format(
      tr("This report of %s was not written with the contest's key. Save it again in the program "
         "with the contest's key, or ask the judges which key to use."),
      team.c_str());
}
std::string not_the_team_key(const std::string& team, const base::Tr& tr) {
  return base::format(
      tr("This report of %s was not written with the key the judges gave %s. Save it again in the "
         "program with that key, or ask the judges."),
      team.c_str(), team.c_str());
}

std::string cabrillo_unreadable(const std::string& why, const base::Tr& tr) {
  return base::format(
      tr("This Cabrillo log cannot be read: %s. Send the whole file again, as your contest logger wrote it."),
      why.c_str());
}
std::string cabrillo_no_call_sign(const base::Tr& tr) {
  return tr(
      "This Cabrillo log names no team call sign: its CALLSIGN: line must hold your team's call sign of at "
      "most 4 letters and digits.");
}

}  // namespace refusal

}  // namespace report::serve
