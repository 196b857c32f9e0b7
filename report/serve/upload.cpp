#include "report/serve/upload.h"

#include <vector>

#include "base/ascii.h"
#include "report/cmd_check.h"
#include "report/import/cabrillo_reader.h"
#include "report/import/import_log.h"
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
    v.reason = "the Cabrillo log cannot be read: " + im.error;
    return v;
  }
  const std::string team = plain_team(std::string(logfile::team_call(im.report)));
  if (team.empty() || team == "NONE") {
    v.reason = "the Cabrillo log holds no CALLSIGN: line with a call sign of at most 4 letters and digits";
    return v;
  }
  std::string lines;
  for (const import::LineNote& n : im.refused) {
    lines += team + ".cbr:" + std::to_string(n.line) + ": error: refused: " + n.text + "\n";
    ++v.errors;
  }
  for (const import::LineNote& n : im.ignored) {
    lines += team + ".cbr:" + std::to_string(n.line) + ": warning: ignored: " + n.text + "\n";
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
                           const std::map<std::string, logfile::Key>& own_keys, const CheckOptions& options) {
  if (import::looks_like_cabrillo(bytes)) return judge_cabrillo(bytes, options);
  UploadVerdict v;
  logfile::Key used = key;
  ReportFile file = decode_report("", bytes, key);
  for (auto it = own_keys.begin(); file.fault == ReadFault::other_key && it != own_keys.end(); ++it) {
    used = it->second;
    file = decode_report("", bytes, used);
  }
  if (file.fault != ReadFault::none) {
    v.reason = "the file " + file.reason.english() + "; it is no report of logbook, or not of this contest";
    return v;
  }
  // The call sign names the team's file under current/, so it must be a plain name.
  const std::string team = plain_team(std::string(logfile::team_call(file.decoded.report)));
  if (team.empty()) {
    v.reason = "the file holds no team call sign of letters and digits in its entry";
    return v;
  }
  auto own = own_keys.find(team + ".log");
  if (!same_key(used, own == own_keys.end() ? key : own->second)) {
    v.reason =
        "the file of " + team + " is not written with " +
        (own == own_keys.end() ? std::string("the contest's key") : "the key given for " + team + ".log");
    return v;
  }
  std::vector<Finding> findings = check_report(file.decoded, options);
  for (const Finding& f : findings) (f.severity == Severity::error ? v.errors : v.warnings) += 1;
  const logfile::Report& report = file.decoded.report;
  v.findings =
      format_findings(team + ".log", findings, report.lines.size(), count_contacts(report), *options.tr);
  v.accepted = true;
  v.team = team;
  return v;
}

}  // namespace report::serve
