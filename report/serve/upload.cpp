#include "report/serve/upload.h"

#include <vector>

#include "base/ascii.h"
#include "report/cmd_check.h"
#include "report/report_file.h"

namespace report::serve {

namespace {

bool same_key(const logfile::Key& a, const logfile::Key& b) {
  return a.bytes == b.bytes;
}

}  // namespace

UploadVerdict judge_upload(std::string_view bytes, const logfile::Key& key,
                           const std::map<std::string, logfile::Key>& own_keys, const CheckOptions& options) {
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
  std::string team(logfile::team_call(file.decoded.report));
  bool plain = !team.empty();
  for (char& c : team) {
    plain = plain && (con::is_letter(c) || con::is_digit(c));
    if (con::is_lower(c)) c = static_cast<char>(c - 'a' + 'A');
  }
  if (!plain) {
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
