// What the log robot makes of an uploaded file: decoded with the contest's key and checked with the same
// code as `logbook-report check`, or refused with the reason when it cannot be decoded or names no team.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/codec.h"
#include "report/check.h"

namespace report::serve {

// A finding as the pages show it: about a line of the file, with that line as keyed when it is one of the
// report's, or about the file as a whole.
struct ShownFinding {
  std::string file;      // "RK3A.log"; "RK3A.cbr" for what the importer found in a Cabrillo log
  std::size_t line = 0;  // numbered from 1; 0: the file as a whole
  bool error = true;     // else a warning
  std::string message;
  std::string keyed;  // the report's line as keyed (UTF-8); empty when the finding is not about one
};

struct UploadVerdict {
  bool accepted = false;
  std::string team;      // upper case; set when accepted
  std::string reason;    // why it was refused; empty when accepted
  std::string findings;  // check's lines for TEAM.log with its summary line; empty when refused
  int errors = 0, warnings = 0;
  std::vector<ShownFinding> shown;  // the findings, for the pages
  std::string summary;              // check's summary line ("RK3A.log: 2 errors, 1 warning; ...")
  // A refused file the judge would still take as a team's report, not checked (another key, cut short):
  // that team, as the judge names it (the entry's call sign, else the file name's); "" when none.
  std::string not_checked;
};

// Why a file is refused, each one plain sentence with what to do; in one place, so that each sentence
// is translated once.
namespace refusal {
// In tr's language (the page's).
std::string other_key(const base::Tr& tr = base::Tr::english());
std::string cut_short(const base::Tr& tr = base::Tr::english());
std::string empty(const base::Tr& tr = base::Tr::english());
std::string not_a_report(const base::Tr& tr = base::Tr::english());
std::string no_call_sign(const base::Tr& tr = base::Tr::english());
std::string not_the_contest_key(const std::string& team, const base::Tr& tr = base::Tr::english());
std::string not_the_team_key(const std::string& team, const base::Tr& tr = base::Tr::english());
std::string cabrillo_unreadable(const std::string& why, const base::Tr& tr = base::Tr::english());
std::string cabrillo_no_call_sign(const base::Tr& tr = base::Tr::english());
// A refusal as stored in English, in tr's language; any other text (a row of an older robot, worded in
// its uploader's language) as it is.
std::string in_language(const std::string& stored, const base::Tr& tr);
}  // namespace refusal

// The file is read with the contest's key, else with each team's own key (own_keys: by file name,
// CALL.log, as --keys gives them) until one decodes it; the key that does must be the team's own when it
// has one, else the contest's, as the judge will read current/CALL.log.
// A Cabrillo log (its first line START-OF-LOG:) is read through the importer instead, as the judge reads
// it: the importer's findings (a contact that does not fit, kept as a line with a blank Call; a line
// passed over) come before check's findings of the imported report.
// file_name: the name the client gave, used for nothing but the call sign of a not-checked file.
UploadVerdict judge_upload(std::string_view bytes, const logfile::Key& key,
                           const std::map<std::string, logfile::Key>& own_keys, const CheckOptions& options,
                           const std::string& file_name = {});

// What current/TEAM.log holds for a stored upload: a report file as it came; a Cabrillo log as the report
// it is imported into, written with the key the judge reads TEAM.log with (its own, else the contest's).
std::string current_report(const std::string& team, std::string_view bytes, const logfile::Key& key,
                           const std::map<std::string, logfile::Key>& own_keys);

}  // namespace report::serve
