#include "report/serve/upload.h"

#include <functional>
#include <optional>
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

// An accepted report's findings: check's text, and each as the pages show it, with its line as keyed.
void checked(UploadVerdict& v, const std::string& team, const logfile::Report& report,
             const std::vector<Finding>& findings, const base::Tr& tr) {
  const std::string name = team + ".log";
  for (const Finding& f : findings) {
    const bool error = f.severity == Severity::error;
    v.shown.push_back({name, f.line, error, f.message,
                       f.line > 0 && f.line <= report.lines.size()
                           ? cp866_to_utf8(report.lines[f.line - 1].view())
                           : std::string()});
  }
  for (const ShownFinding& f : v.shown) (f.error ? v.errors : v.warnings) += 1;
  v.findings = format_findings(name, findings, report.lines.size(), count_contacts(report), tr);
  std::size_t last = v.findings.rfind('\n', v.findings.size() - 2);
  v.summary = v.findings.substr(last == std::string::npos ? 0 : last + 1);
  if (!v.summary.empty() && v.summary.back() == '\n') v.summary.pop_back();
  v.accepted = true;
  v.team = team;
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
    v.shown.push_back({team + ".cbr",
                       n.line,
                       true,
                       (*options.tr)("refused") + std::string(": ") + n.text.in(*options.tr),
                       {}});
  }
  for (const import::LineNote& n : im.ignored) {
    lines += team + ".cbr:" + std::to_string(n.line) + (*options.tr)(": warning: ") +
             (*options.tr)("ignored") + ": " + n.text.in(*options.tr) + "\n";
    v.shown.push_back({team + ".cbr",
                       n.line,
                       false,
                       (*options.tr)("ignored") + std::string(": ") + n.text.in(*options.tr),
                       {}});
  }
  logfile::Decoded decoded;
  decoded.report = std::move(im.report);
  decoded.record_bytes = logfile::kRecordsSize;
  decoded.entries = 3;
  checked(v, team, decoded.report, check_report(decoded, options), *options.tr);
  v.findings = lines + v.findings;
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
  const logfile::Key& team_key = own == own_keys.end() ? key : own->second;
  if (!same_key(used, team_key)) {
    // A key close to the team's (one letter apart) may read its file too, with a byte or two wrong: the
    // one tried first is not always the team's own.
    ReportFile again = decode_report("", bytes, team_key);
    if (again.fault == ReadFault::none &&
        plain_team(std::string(logfile::team_call(again.decoded.report))) == team) {
      file = std::move(again);
      used = team_key;
    }
  }
  if (!same_key(used, team_key)) {
    v.reason = own == own_keys.end() ? refusal::not_the_contest_key(team, *options.tr)
                                     : refusal::not_the_team_key(team, *options.tr);
    // The judge reads the team's file with the team's key, so to it this is the team's report in another
    // key: not checked.
    v.not_checked = team;
    return v;
  }
  checked(v, team, file.decoded.report, check_report(file.decoded, options), *options.tr);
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

namespace {

// The refusals with their English wording, each as a function of its values: so that a stored one can be
// worded again in another language.
struct Worded {
  int values;  // 0, 1 or 2 (a team named twice)
  std::function<std::string(const std::string&, const base::Tr&)> words;
};

const std::vector<Worded>& refusals() {
  static const std::vector<Worded> all = {
      {0, [](const std::string&, const base::Tr& tr) { return other_key(tr); }},
      {0, [](const std::string&, const base::Tr& tr) { return cut_short(tr); }},
      {0, [](const std::string&, const base::Tr& tr) { return empty(tr); }},
      {0, [](const std::string&, const base::Tr& tr) { return not_a_report(tr); }},
      {0, [](const std::string&, const base::Tr& tr) { return no_call_sign(tr); }},
      {0, [](const std::string&, const base::Tr& tr) { return cabrillo_no_call_sign(tr); }},
      {1, [](const std::string& v, const base::Tr& tr) { return not_the_contest_key(v, tr); }},
      {2, [](const std::string& v, const base::Tr& tr) { return not_the_team_key(v, tr); }},
      {1, [](const std::string& v, const base::Tr& tr) { return cabrillo_unreadable(v, tr); }},
  };
  return all;
}

// The value that makes words (in English) say stored, when one does.
std::optional<std::string> value_of(const Worded& w, const std::string& stored) {
  const std::string mark = "\x01";
  const std::string english = w.words(mark, base::Tr::english());
  if (w.values == 0) return english == stored ? std::optional<std::string>("") : std::nullopt;
  const std::size_t at = english.find(mark);
  const std::size_t fixed = english.size() - mark.size() * static_cast<std::size_t>(w.values);
  if (at == std::string::npos || stored.size() < fixed || (stored.size() - fixed) % w.values != 0)
    return std::nullopt;
  std::string value = stored.substr(at, (stored.size() - fixed) / static_cast<std::size_t>(w.values));
  if (value.empty() || w.words(value, base::Tr::english()) != stored) return std::nullopt;
  return value;
}

}  // namespace

std::string in_language(const std::string& stored, const base::Tr& tr) {
  for (const Worded& w : refusals())
    if (std::optional<std::string> value = value_of(w, stored)) return w.words(*value, tr);
  return stored;
}

}  // namespace refusal

}  // namespace report::serve
