#include "report/serve/pages.h"

#include <map>

#include "base/counted.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/judge/charts.h"
#include "report/serve/upload.h"

namespace report::serve {

namespace {

using judge::xml_escape;

std::string esc(const std::string& s) {
  return xml_escape(s);
}

// Our own words, with the values in them: escaped as element content (an apostrophe stays one).
std::string text(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// A client's file name: its control bytes and broken UTF-8 as \xNN, then escaped.
std::string name_text(const std::string& s) {
  return xml_escape(base::shown_name(s));
}

constexpr const char* kStyle =
    "body{font-family:sans-serif;max-width:60em;margin:2em auto;padding:0 1em;color:#111;background:#fff}"
    "h1{font-size:1.6em}table{border-collapse:collapse;margin:1em 0;display:block;overflow-x:auto;"
    "max-width:100%}code{overflow-wrap:anywhere;word-break:break-all}td{overflow-wrap:break-word}"
    "th,td{border:1px solid #999;padding:.25em .6em;text-align:left;vertical-align:top}"
    "th{background:#eee}pre{background:#f4f4f4;border:1px solid #ccc;padding:.6em;white-space:pre-wrap;"
    "overflow-wrap:anywhere}"
    ".error{color:#a00}.warning{color:#850}.ok{color:#060}.note{color:#444}.keyed{color:#333}"
    "form{margin:1em 0}button{font-size:1em;padding:.3em 1em}form.pin{display:inline;margin:0}"
    "form.pin button{font-size:.85em;padding:.1em .5em}";

// The link to the same page in the other language, in that language's own words: a query of its own, which
// the browser puts on this page's path.
std::string other_language(const Contest& contest) {
  return contest.language->code == "ru"
             ? "<p class=\"lang\"><a id=\"other-language\" href=\"?lang=en\" hreflang=\"en\" "
               "lang=\"en\">English</a></p>\n"
             : "<p class=\"lang\"><a id=\"other-language\" href=\"?lang=ru\" hreflang=\"ru\" "
               "lang=\"ru\">Русский</a></p>\n";
}

std::string document(const Contest& contest, const std::string& heading, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"" + contest.language->code +
         "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width\"><title>" +
         esc(heading.empty() ? contest.title : heading + " - " + contest.title) + "</title><style>" + kStyle +
         "</style></head>\n<body>\n" + other_language(contest) + "<h1>" + esc(contest.title) + "</h1>\n" +
         body + "</body></html>\n";
}

std::string deadline_line(const Contest& contest) {
  const base::Tr& tr = contest.language->tr;
  if (contest.deadline.empty())
    return std::string("<p class=\"note\">") +
           text(tr("Reports are taken until the judges stop the robot.")) + "</p>\n";
  return "<p class=\"note\">" +
         text(base::format(contest.closed ? tr("Deadline: %s (passed)") : tr("Deadline: %s"),
                           contest.deadline.c_str())) +
         "</p>\n";
}

// The findings, a line each, errors and warnings marked: one about a line of the file as check prints it
// ("RK3A.log:12: error: ..."), with the line as keyed under it (once, under the last finding about it);
// one about the file as a whole worded so, with no line number; then check's summary line.
std::string findings_block(const UploadVerdict& v, const base::Tr& tr) {
  std::string out = "<pre id=\"findings\">";
  for (std::size_t i = 0; i < v.shown.size(); ++i) {
    const ShownFinding& f = v.shown[i];
    const std::string where = f.line == 0 ? tr("The file") : f.file + ":" + std::to_string(f.line);
    out += "<span class=\"" + std::string(f.error ? "error" : "warning") + "\">" +
           esc(where + (f.error ? tr(": error: ") : tr(": warning: ")) + f.message) + "</span>\n";
    const bool next_same =
        i + 1 < v.shown.size() && v.shown[i + 1].file == f.file && v.shown[i + 1].line == f.line;
    if (!f.keyed.empty() && !next_same)
      out += "<span class=\"keyed\">    " + text(base::format(tr("line %zu: %s"), f.line, f.keyed.c_str())) +
             "</span>\n";
  }
  return out + esc(v.summary) + "\n</pre>\n";
}

// Findings kept as text only (when they cannot be made again in the page's language): as they are.
std::string stored_findings_block(const std::string& findings) {
  return "<pre id=\"findings\">" + esc(findings) + "</pre>\n";
}

std::string back_link(const base::Tr& tr) {
  return std::string("<p><a href=\"/\">") + text(tr("Back to the upload form")) + "</a></p>\n";
}

std::string counts(const Submission& s, const base::Tr& tr) {
  return base::counted(static_cast<std::size_t>(s.errors), "error", "errors", tr) + ", " +
         base::counted(static_cast<std::size_t>(s.warnings), "warning", "warnings", tr);
}

// A download link that names what it downloads: "RK3A, submission 4, 12,164 bytes".
std::string download(const Submission& s, const Language& language) {
  const base::Tr& tr = language.tr;
  return "<a href=\"/judge/file/" + std::to_string(s.id) + "\">" +
         text(base::format(tr.plural("%s, submission %lld, %s byte", "%s, submission %lld, %s bytes",
                                     static_cast<unsigned long>(s.size)),
                           s.team.empty() ? tr("refused file") : s.team.c_str(), static_cast<long long>(s.id),
                           language.grouped(s.size).c_str())) +
         "</a>";
}

// The counts of check's findings, linked to the submission's own page with the findings.
std::string findings_link(const Submission& s, const base::Tr& tr) {
  return "<a href=\"/judge/submission/" + std::to_string(s.id) + "\">" + counts(s, tr) + "</a>";
}

std::string judge_form(const std::string& token, const base::Tr& tr) {
  return "<form method=\"post\" action=\"/judge/run\">\n<input type=\"hidden\" name=\"token\" value=\"" +
         esc(token) + "\">\n<p><button type=\"submit\" id=\"judge-now\">" + text(tr("Judge now")) +
         "</button></p>\n</form>\n";
}

// The set is the one the page shows: Publish publishes it and no later one.
std::string publish_form(const std::string& token, const std::string& set, const base::Tr& tr) {
  return "<form method=\"post\" action=\"/judge/publish\">\n<input type=\"hidden\" name=\"token\" "
         "value=\"" +
         esc(token) + "\">\n<input type=\"hidden\" name=\"set\" value=\"" + esc(set) +
         "\">\n<p><button type=\"submit\" id=\"publish\">" + text(tr("Publish")) + "</button> " +
         text(tr("makes these results public.")) + "</p>\n</form>\n";
}

std::string draft_links() {
  return "<a href=\"/judge/draft/results.html\">results.html</a>, <a "
         "href=\"/judge/draft/results.txt\">results.txt</a>, <a "
         "href=\"/judge/draft/results.csv\">results.csv</a>";
}

}  // namespace

std::string team_page(const Contest& contest) {
  const base::Tr& tr = contest.language->tr;
  std::string body = deadline_line(contest);
  if (contest.closed) {
    body += std::string("<p class=\"error\">") +
            text(tr("The deadline has passed: no more reports are taken.")) + "</p>\n";
  } else {
    body +=
        "<p>" +
        text(tr("Send your team's report file (CALL.log, as logbook writes it), or the Cabrillo log another "
                "contest logger wrote (CALL.cbr). It is checked at once; you get the findings and a receipt. "
                "You may send it again: the latest submission counts.")) +
        "</p>\n"
        "<form method=\"post\" action=\"/upload\" enctype=\"multipart/form-data\">\n"
        "<p><label for=\"report\">" +
        text(tr("Report file:")) +
        "</label> <input type=\"file\" id=\"report\" name=\"report\" "
        "required></p>\n<p><button type=\"submit\" id=\"send\">" +
        text(tr("Send the report")) + "</button></p>\n</form>\n";
  }
  // TRANSLATORS: "<a>Logs received</a> so far": the link's words, then what follows it.
  body += std::string("<p><a href=\"/received\">") + text(tr("Logs received")) + "</a>" +
          text(tr(" so far")) + "</p>\n";
  body += contest.published
              ? std::string("<p><a href=\"/results/\" id=\"results\">") + text(tr("The results")) + "</a>" +
                    text(tr(" are published.")) + "</p>\n"
              : std::string("<p>") + text(tr("The results will be here once the judges publish them.")) +
                    "</p>\n";
  return document(contest, "", body);
}

std::string received_page(const Contest& contest, const std::vector<ReceivedTeam>& teams) {
  const base::Tr& tr = contest.language->tr;
  std::string body = deadline_line(contest) + "<h2>" +
                     text(base::format(tr("Logs received (%zu)"), teams.size())) + "</h2>\n";
  if (teams.empty()) {
    body += std::string("<p>") + text(tr("No log has been received yet.")) + "</p>\n";
  } else {
    body += std::string("<table id=\"received\">\n<tr><th>") + text(tr.in_context("page", "Team")) +
            "</th><th>" + text(tr("Latest submission (UTC)")) + "</th><th>" + text(tr("Check")) +
            "</th></tr>\n";
    for (const ReceivedTeam& t : teams) {
      const Submission& s = t.latest;
      std::string note;
      if (t.counts) {
        const auto id = static_cast<long long>(t.counts->id);
        note = "<br><span class=\"note counts\">" +
               text(t.pinned ? base::format(tr("The judges count submission %lld, received %s."), id,
                                            t.counts->received.c_str())
                             : base::format(tr("Submission %lld, received %s, counts."), id,
                                            t.counts->received.c_str())) +
               "</span>";
      }
      body +=
          "<tr><td>" + esc(s.team) + "</td><td>" + esc(s.received) + note + "</td><td>" +
          (!s.accepted() ? "<span class=\"warning\">" + text(tr("not checked")) + "</span>"
           : s.errors == 0
               ? text(tr("no errors"))
               : "<span class=\"error\">" +
                     base::counted(static_cast<std::size_t>(s.errors), "error", "errors", tr) + "</span>") +
          "</td></tr>\n";
    }
    body += "</table>\n";
  }
  return document(contest, tr("Logs received"), body + back_link(tr));
}

namespace {

// The receipt's table: what was received, when, and its hash.
std::string receipt_table(const Submission& s, const Language& language) {
  const base::Tr& tr = language.tr;
  return "<table id=\"receipt\">\n<tr><th>" + text(tr("Submission")) + "</th><td id=\"submission\">" +
         std::to_string(s.id) + "</td></tr>\n<tr><th>" + text(tr.in_context("page", "Team")) +
         "</th><td id=\"team\">" + esc(s.team) + "</td></tr>\n<tr><th>" + text(tr("Received (UTC)")) +
         "</th><td id=\"received\">" + esc(s.received) +
         "</td></tr>\n<tr><th>SHA-256</th><td id=\"sha256\"><code>" + esc(s.sha256) +
         "</code></td></tr>\n<tr><th>" + text(tr("File")) + "</th><td>" + name_text(s.file_name) + " " +
         text(base::format(tr.plural("(%lld byte)", "(%lld bytes)", static_cast<unsigned long>(s.size)),
                           static_cast<long long>(s.size))) +
         "</td></tr>\n</table>\n";
}

// What check found: the counts, and the findings (v) or, without them, the text stored with s.
std::string check_part(const Submission& s, const UploadVerdict* v, const base::Tr& tr) {
  return "<h2>" + text(base::format(tr("Check: %s"), counts(s, tr).c_str())) + "</h2>\n" +
         (s.errors > 0
              ? "<p class=\"note\">" +
                    text(tr("Errors do not refuse the report: the judges decide. You may mend the log and "
                            "send it again.")) +
                    "</p>\n"
              : "") +
         (v ? findings_block(*v, tr) : stored_findings_block(s.findings));
}

}  // namespace

std::string receipt_page(const Contest& contest, const Submission& s, const UploadVerdict* checked,
                         std::optional<std::int64_t> pinned) {
  const base::Tr& tr = contest.language->tr;
  std::string heading =
      s.errors == 0
          ? "<h2 class=\"ok\">" + text(tr("Report received")) + "</h2>"
          : "<h2 class=\"note\">" +
                text(base::format(
                    tr("Received, with %s"),
                    base::counted(static_cast<std::size_t>(s.errors), "error", "errors", tr).c_str())) +
                "</h2>";
  std::string body =
      heading + "\n" + receipt_table(s, *contest.language) + "<p>" +
      text(pinned
               ? base::format(tr("The judges count submission %lld of %s, so this one is kept but does not "
                                 "count unless they choose it."),
                              static_cast<long long>(*pinned), s.team.c_str())
               : base::format(
                     tr("The latest submission of a team counts: this one replaces any earlier one of %s."),
                     s.team.c_str())) +
      "</p>\n" + check_part(s, checked, tr) + back_link(tr);
  return document(contest, tr("Receipt"), body);
}

namespace {

std::string refusal_of(const Submission& s, const UploadVerdict* checked, const base::Tr& tr) {
  return checked != nullptr && !checked->accepted ? checked->reason : refusal::in_language(s.status, tr);
}

}  // namespace

std::string refused_page(const Contest& contest, const Submission& s, const UploadVerdict* checked,
                         bool kept) {
  const base::Tr& tr = contest.language->tr;
  std::string body =
      "<h2 class=\"error\">" + text(tr("Report refused")) + "</h2>\n<p>" + name_text(s.file_name) +
      "</p>\n<p id=\"reason\">" + esc(refusal_of(s, checked, tr)) + "</p>\n<p>" +
      text(kept ? tr("Nothing of your team was replaced; the judges keep the file all the same.")
                : tr("Nothing of your team was replaced. This file was not kept: too many "
                     "refused files came from your address.")) +
      "</p>\n" + back_link(tr);
  return document(contest, tr("Refused"), body);
}

std::string submission_page(const Contest& contest, const Submission& s, const UploadVerdict* checked) {
  const base::Tr& tr = contest.language->tr;
  std::string body;
  if (s.accepted()) {
    body = "<h2>" +
           text(base::format(tr("Submission %lld of %s"), static_cast<long long>(s.id), s.team.c_str())) +
           "</h2>\n" + receipt_table(s, *contest.language) + "<p>" + download(s, *contest.language) +
           "</p>\n" + check_part(s, checked, tr);
  } else {
    body = "<h2 class=\"error\">" +
           text(base::format(tr("Refused file, submission %lld"), static_cast<long long>(s.id))) + "</h2>\n" +
           receipt_table(s, *contest.language) + "<p id=\"reason\">" + esc(refusal_of(s, checked, tr)) +
           "</p>\n";
  }
  body += "<p><a href=\"/judge/\">" + text(tr("Back to the judges' page")) + "</a></p>\n";
  return document(contest, base::format(tr("Submission %lld"), static_cast<long long>(s.id)), body);
}

std::string message_page(const Contest& contest, const std::string& heading, const std::string& words) {
  const base::Tr& tr = contest.language->tr;
  return document(
      contest, tr(heading.c_str()),
      "<h2>" + text(tr(heading.c_str())) + "</h2>\n<p id=\"message\">" + text(tr(words.c_str())) + "</p>\n" +
          (contest.judges ? "<p><a href=\"/judge/\">" + text(tr("Back to the judges' page")) + "</a></p>\n"
                          : back_link(tr)));
}

std::string judges_page(const Contest& contest, const std::vector<Submission>& all,
                        const std::map<std::string, std::int64_t>& pins, const std::string& token,
                        const ResultsState& results, const std::vector<std::string>& ubn_files,
                        const JudgesView& view) {
  const base::Tr& tr = contest.language->tr;
  std::map<std::string, std::vector<const Submission*>> teams;  // each team's accepted files, oldest first
  std::vector<const Submission*> refused;
  bool whole = !view.team.empty() || view.all_refused;
  for (const Submission& s : all) {
    if (s.accepted() && !view.all_refused && (view.team.empty() || view.team == s.team))
      teams[s.team].push_back(&s);
    else if (!s.accepted() && view.team.empty())
      refused.push_back(&s);
  }
  auto pin_form = [&](const std::string& team, std::int64_t id, const char* label) {
    return "<form class=\"pin\" method=\"post\" action=\"/judge/pin\"><input type=\"hidden\" name=\"token\" "
           "value=\"" +
           esc(token) + "\"><input type=\"hidden\" name=\"team\" value=\"" + esc(team) +
           "\"><input type=\"hidden\" name=\"submission\" value=\"" + std::to_string(id) +
           "\"><button type=\"submit\">" + esc(label) + "</button></form>";
  };
  // A submission from another address than the team's accepted one before it.
  auto from = [&](const std::vector<const Submission*>& list, std::size_t i) -> std::string {
    if (i == 0 || list[i]->address.empty() || list[i - 1]->address.empty() ||
        list[i]->address == list[i - 1]->address)
      return {};
    return " <span class=\"warning flag\">" +
           text(
               base::format(tr("from another address than #%lld"), static_cast<long long>(list[i - 1]->id))) +
           "</span>";
  };
  std::string body =
      deadline_line(contest) + "<h2>" + text(base::format(tr("Teams (%zu)"), teams.size())) + "</h2>\n";
  body += "<table id=\"teams\">\n<tr><th>" + text(tr.in_context("page", "Team")) + "</th><th>" +
          text(tr("Counts")) + "</th><th>" + text(tr("Received (UTC)")) + "</th><th>" + text(tr("Check")) +
          "</th><th>SHA-256</th><th>" + text(tr("Others")) + "</th></tr>\n";
  for (const auto& [team, list] : teams) {
    auto pin = pins.find(team);
    std::size_t counts_at = list.size() - 1;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (pin != pins.end() && list[i]->id == pin->second) counts_at = i;
    const Submission& last = *list[counts_at];
    std::string others;
    std::size_t shown = 0;
    for (std::size_t i = list.size(); i-- > 0;) {
      if (i == counts_at) continue;
      if (!whole && shown++ == kShownOthers) {
        others += "<a href=\"/judge/?team=" + esc(team) + "\">" +
                  text(base::format(tr("All %zu submissions of %s"), list.size(), team.c_str())) + "</a>";
        break;
      }
      others += download(*list[i], *contest.language) + " " + esc(list[i]->received) + " (" +
                findings_link(*list[i], tr) + ")" + from(list, i) + " " +
                pin_form(team, list[i]->id, tr("Count this one")) + "<br>";
    }
    std::string counting = download(last, *contest.language) + from(list, counts_at);
    if (pin != pins.end())
      counting += " <span class=\"note\">" + text(tr("pinned")) + "</span> " +
                  pin_form(team, 0, tr("Let the latest count"));
    body += "<tr><td>" + esc(team) + "</td><td>" + counting + "</td><td>" + esc(last.received) + "</td><td>" +
            findings_link(last, tr) + "</td><td><code>" + esc(last.sha256.substr(0, 16)) +
            "</code></td><td>" + (others.empty() ? "-" : others) + "</td></tr>\n";
  }
  body += "</table>\n";
  if (!refused.empty()) {
    body += "<h2>" + text(base::format(tr("Refused files (%zu)"), refused.size())) +
            "</h2>\n<table id=\"refused\">\n<tr><th>" + text(tr("File")) + "</th><th>" +
            text(tr("Received (UTC)")) + "</th><th>" + text(tr("Name given")) + "</th><th>" +
            text(tr("Reason")) + "</th></tr>\n";
    std::size_t from = whole || refused.size() <= kShownRefused ? 0 : refused.size() - kShownRefused;
    for (std::size_t i = refused.size(); i-- > from;) {
      const Submission* s = refused[i];
      body += "<tr><td>" + download(*s, *contest.language) + "</td><td>" + esc(s->received) + "</td><td>" +
              name_text(s->file_name) + "</td><td>" + esc(refusal::in_language(s->status, tr)) +
              "</td></tr>\n";
    }
    body += "</table>\n";
    if (from > 0)
      body += "<p><a href=\"/judge/?refused=all\">" +
              text(base::format(tr("All %zu refused files"), refused.size())) + "</a></p>\n";
  }
  if (whole) body += "<p><a href=\"/judge/\">" + text(tr("Back to all teams")) + "</a></p>\n";
  body += "<h2>" + text(tr("Results")) + "</h2>\n" + judge_form(token, tr) + "<p>" +
          text(tr("Judge now judges every team's file that counts; the results are for the judges only until "
                  "they press Publish.")) +
          "</p>\n";
  if (results.draft) {
    body += "<p>" + text(tr("Not yet published:")) + " " + draft_links() + "</p>\n";
    if (!results.draft_ubn.empty()) {
      body += "<p>" + text(tr("Their UBN reports:"));
      for (const std::string& f : results.draft_ubn)
        body += " <a href=\"/judge/draft/ubn/" + esc(f) + "\">" + esc(f) + "</a>";
      body += "</p>\n";
    }
    body += publish_form(results.publish_token, results.draft_set, tr);
  }
  if (results.published) {
    body += "<p>" + text(tr("Published:")) + " <a href=\"/results/\">results.html</a> " +
            text(tr("(public)")) +
            ", <a href=\"/results/results.txt\">results.txt</a>, "
            "<a href=\"/results/results.csv\">results.csv</a></p>\n";
    if (!ubn_files.empty()) {
      body += "<p>" + text(tr("UBN reports (judges only):"));
      for (const std::string& f : ubn_files)
        body += " <a href=\"/results/ubn/" + esc(f) + "\">" + esc(f) + "</a>";
      body += "</p>\n";
    }
  }
  return document(contest, tr("Judges"), body);
}

std::string judged_page(const Contest& contest, const JudgeOutcome& outcome, const std::string& publish_token,
                        const std::string& draft_set) {
  const base::Tr& tr = contest.language->tr;
  std::string body;
  if (outcome.status == 0)
    body = "<h2 class=\"ok\">" + text(tr("Judged: the results are ready for the judges")) +
           "</h2>\n<pre id=\"summary\">" + esc(outcome.summary) + "</pre>\n<p>" +
           text(tr("Look at them first:")) + " " + draft_links() + ". " +
           text(tr("The public page keeps the last published results until you press Publish.")) + "</p>\n" +
           publish_form(publish_token, draft_set, tr);
  else
    body = "<h2 class=\"error\">" + text(tr("Nothing judged")) + "</h2>\n";
  if (!outcome.errors.empty()) body += "<pre id=\"judge-messages\">" + esc(outcome.errors) + "</pre>\n";
  body += "<p><a href=\"/judge/\">" + text(tr("Back to the judges' page")) + "</a></p>\n";
  return document(contest, tr("Judge now"), body);
}

std::string nothing_to_judge_page(const Contest& contest) {
  const base::Tr& tr = contest.language->tr;
  return document(
      contest, tr("Judge now"),
      "<h2>" + text(tr("Nothing to judge")) + "</h2>\n<p id=\"message\">" +
          text(tr("No team has sent a report that was accepted yet, so there are no results to make. "
                  "Press Judge now again once reports have come.")) +
          "</p>\n<p><a href=\"/judge/\">" + text(tr("Back to the judges' page")) + "</a></p>\n");
}

std::string published_page(const Contest& contest) {
  const base::Tr& tr = contest.language->tr;
  return document(contest, tr("Published"),
                  "<h2 class=\"ok\">" + text(tr("Results published")) + "</h2>\n<p>" +
                      text(tr("Everyone now sees them:")) + " <a href=\"/results/\">" +
                      text(tr("the results page")) + "</a>.</p>\n<p><a href=\"/judge/\">" +
                      text(tr("Back to the judges' page")) + "</a></p>\n");
}

std::string judged_again_page(const Contest& contest, const std::string& publish_token,
                              const std::string& draft_set) {
  const base::Tr& tr = contest.language->tr;
  return document(contest, tr("Judged again"),
                  "<h2>" + text(tr("Judged again")) + "</h2>\n<p id=\"message\">" +
                      text(tr("Nothing was published: the results were judged again after your page was "
                              "shown. Look at the new results first:")) +
                      " " + draft_links() + ".</p>\n" + publish_form(publish_token, draft_set, tr) +
                      "<p><a href=\"/judge/\">" + text(tr("Back to the judges' page")) + "</a></p>\n");
}

std::string sent_already_page(const Contest& contest, const std::optional<FreshForm>& again) {
  const base::Tr& tr = contest.language->tr;
  std::string body = "<h2>" + text(tr("Sent already")) + "</h2>\n<p id=\"message\">" +
                     text(tr("This form was sent once already, and each form is taken only once.")) +
                     (again ? " " + text(tr("To send it again, press the button below.")) : std::string()) +
                     "</p>\n";
  if (again) {
    body += "<form method=\"post\" action=\"" + esc(again->action) +
            "\">\n<input type=\"hidden\" name=\"token\" value=\"" + esc(again->token) + "\">\n";
    for (const auto& [name, value] : again->fields)
      body += "<input type=\"hidden\" name=\"" + esc(name) + "\" value=\"" + esc(value) + "\">\n";
    body += "<p><button type=\"submit\" id=\"again\">" + esc(again->button) + "</button></p>\n</form>\n";
  }
  body += "<p><a href=\"/judge/\">" + text(tr("Back to the judges' page")) + "</a></p>\n";
  return document(contest, tr("Sent already"), body);
}

}  // namespace report::serve
