// What the log robot makes of an uploaded file: decoded with the contest's key and checked with the same
// code as `logbook-report check`, or refused with the reason when it cannot be decoded or names no team.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "logfile/codec.h"
#include "report/check.h"

namespace report::serve {

struct UploadVerdict {
  bool accepted = false;
  std::string team;      // upper case; set when accepted
  std::string reason;    // why it was refused; empty when accepted
  std::string findings;  // check's lines for TEAM.log with its summary line; empty when refused
  int errors = 0, warnings = 0;
  std::map<std::size_t, std::string> keyed;  // the lines the findings are about (by number), as keyed, UTF-8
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
