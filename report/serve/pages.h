// The log robot's pages: whole HTML documents, UTF-8, one inline style sheet and no script; every text
// that came from a team, a file or the command line escaped.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/language.h"
#include "report/serve/judge_run.h"
#include "report/serve/store.h"
#include "report/serve/upload.h"

namespace report::serve {

struct Contest {
  std::string title;                      // --title
  std::string deadline;                   // "2026-12-25 18:00 UTC"; empty when there is none
  bool closed = false;                    // the deadline has passed
  bool published = false;                 // the judges have published results
  bool judges = false;                    // a judges' page: its way back is the judges' page
  const Language* language = &english();  // the page's
};

// GET /: the title, the deadline and the upload form (or the note that uploads are closed).
std::string team_page(const Contest& contest);
// A team on the received page: its latest submission, and the one that counts when that is another (the
// judges pinned it, or the latest could not be read and an earlier one counts).
struct ReceivedTeam {
  Submission latest;
  std::optional<Submission> counts;
  bool pinned = false;  // the judges pinned the submission that counts
};
// GET /received: every team with a report, the time of its latest submission and whether check found
// errors in it, and which submission counts where that is another; no file and no findings.
std::string received_page(const Contest& contest, const std::vector<ReceivedTeam>& teams);
// The answer to an upload that was stored: the receipt, the note that the latest counts (or which one the
// judges count), the findings (checked: check's verdict in the page's language, each finding with its
// line; null: s.findings as stored). pinned: the submission of the team the judges chose to count, when
// they chose another than this one.
std::string receipt_page(const Contest& contest, const Submission& s, const UploadVerdict* checked,
                         std::optional<std::int64_t> pinned = std::nullopt);
// The answer to an upload that was refused: the reason, and whether the file is kept for the judges all
// the same (kept: it is; else only its row, its address having sent too many refused files). checked: the
// file refused again in the page's language, whose reason words the importer's too; null: s.status, the
// refusal as stored (in English), worded in the page's language.
std::string refused_page(const Contest& contest, const Submission& s, const UploadVerdict* checked = nullptr,
                         bool kept = true);
// GET /judge/submission/N: one submission for the judges, as its receipt showed it (checked as for
// receipt_page), or the refused file with its reason (checked as for refused_page).
std::string submission_page(const Contest& contest, const Submission& s, const UploadVerdict* checked);
// A short page for an answer that is no success: a heading and a sentence.
std::string message_page(const Contest& contest, const std::string& heading, const std::string& text);
// GET /judge/: every team with its latest submission and the earlier ones, the refused files, downloads,
// the "Judge now" form with its token and the links to the results.
// Each resubmission from another address than the team's previous accepted one is flagged; a pinned
// submission is marked, and each accepted one has a button that makes it the one that counts.
// A team shows the submission that counts and the kShownOthers latest others, with a link to the page
// of all of them (/judge/?team=CALL); the refused files the kShownRefused latest, with a link to all
// (/judge/?refused=all). With view.team or view.all_refused set: that page, with everything.
inline constexpr std::size_t kShownOthers = 5;
inline constexpr std::size_t kShownRefused = 20;
struct JudgesView {
  std::string team;  // one team's page
  bool all_refused = false;
};
// The results as the judges' page shows them: the published set, and the set Judge now wrote that only
// the judges see until they publish it.
struct ResultsState {
  bool published = false;
  bool draft = false;
  std::string publish_token;           // the Publish form's own token
  std::string draft_set;               // which set that is (see Server's draft_set)
  std::vector<std::string> draft_ubn;  // the UBN reports of the set not yet published
};
std::string judges_page(const Contest& contest, const std::vector<Submission>& all,
                        const std::map<std::string, std::int64_t>& pins, const std::string& token,
                        const ResultsState& results, const std::vector<std::string>& ubn_files,
                        const JudgesView& view = {});
// The answer to "Judge now": the judge's summary, the links to the new set (judges only) and the Publish
// form with its token.
std::string judged_page(const Contest& contest, const JudgeOutcome& outcome, const std::string& publish_token,
                        const std::string& draft_set);
// The answer to "Judge now" when no team has sent a report.
std::string nothing_to_judge_page(const Contest& contest);
// The answer to "Publish".
std::string published_page(const Contest& contest);
// The answer to a "Publish" whose page showed an earlier set than the one Judge now wrote since: the new set
// to look at, and its own Publish form.
std::string judged_again_page(const Contest& contest, const std::string& publish_token,
                              const std::string& draft_set);

// A judges' form as it is shown again with a fresh token: where it posts, its hidden fields, its button.
struct FreshForm {
  std::string action;  // "/judge/run"
  std::vector<std::pair<std::string, std::string>> fields;
  std::string button;  // in the page's language
  std::string token;
};
// The answer to a form sent a second time with the token of one page view: each form is taken once. again:
// the same form with a fresh token, when it can be sent again.
std::string sent_already_page(const Contest& contest, const std::optional<FreshForm>& again);

}  // namespace report::serve
