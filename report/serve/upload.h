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
};

// Why a file is refused, each one plain sentence with what to do; in one place, so that each sentence
// is translated once.
namespace refusal {
std::string other_key();
std::string cut_short();
std::string empty();
std::string not_a_report();
std::string no_call_sign();
std::string not_the_contest_key(const std::string& team);
std::string not_the_team_key(const std::string& team);
}  // namespace refusal

// The file is read with the contest's key, else with each team's own key (own_keys: by file name,
// CALL.log, as --keys gives them) until one decodes it; the key that does must be the team's own when it
// has one, else the contest's, as the judge will read current/CALL.log.
UploadVerdict judge_upload(std::string_view bytes, const logfile::Key& key,
                           const std::map<std::string, logfile::Key>& own_keys, const CheckOptions& options);

}  // namespace report::serve
