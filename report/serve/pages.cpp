#include "report/serve/pages.h"

#include <map>

#include "base/counted.h"
#include "base/shown_name.h"
#include "report/judge/charts.h"

namespace report::serve {

namespace {

using judge::xml_escape;

std::string esc(const std::string& s) {
  return xml_escape(s);
}

// A client's file name: its control bytes and broken UTF-8 as \xNN, then escaped.
std::string name_text(const std::string& s) {
  return xml_escape(base::shown_name(s));
}

constexpr const char* kStyle =
    "body{font-family:sans-serif;max-width:60em;margin:2em auto;padding:0 1em;color:#111;background:#fff}"
    "h1{font-size:1.6em}table{border-collapse:collapse;margin:1em 0;display:block;overflow-x:auto;"
    "max-width:100%}code{overflow-wrap:anywhere;word-break:break-all}td{overflow-wrap:anywhere}"
    "th,td{border:1px solid #999;padding:.25em .6em;text-align:left;vertical-align:top}"
    "th{background:#eee}pre{background:#f4f4f4;border:1px solid #ccc;padding:.6em;white-space:pre-wrap;"
    "overflow-wrap:anywhere}"
    ".error{color:#a00}.warning{color:#850}.ok{color:#060}.note{color:#444}.keyed{color:#333}"
    "form{margin:1em 0}button{font-size:1em;padding:.3em 1em}form.pin{display:inline;margin:0}"
    "form.pin button{font-size:.85em;padding:.1em .5em}";

std::string document(const Contest& contest, const std::string& heading, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width\"><title>" +
         esc(heading.empty() ? contest.title : heading + " - " + contest.title) + "</title><style>" + kStyle +
         "</style></head>\n<body>\n<h1>" + esc(contest.title) + "</h1>\n" + body + "</body></html>\n";
}

std::string deadline_line(const Contest& contest) {
  if (contest.deadline.empty())
    return "<p class=\"note\">Reports are taken until the judges stop the robot.</p>\n";
  return std::string("<p class=\"note\">Deadline: ") + esc(contest.deadline) +
         (contest.closed ? " (passed)" : "") + "</p>\n";
}

// check's output, a line each, errors and warnings marked; under each finding about a log line, that line
// as keyed (keyed: by number).
std::string findings_block(const std::string& findings,
                           const std::map<std::size_t, std::string>& keyed = {}) {
  std::string out = "<pre id=\"findings\">";
  std::size_t start = 0;
  while (start < findings.size()) {
    std::size_t end = findings.find('\n', start);
    if (end == std::string::npos) end = findings.size();
    std::string line = findings.substr(start, end - start);
    const char* cls = line.find(": error: ") != std::string::npos     ? "error"
                      : line.find(": warning: ") != std::string::npos ? "warning"
                                                                      : nullptr;
    out += cls ? "<span class=\"" + std::string(cls) + "\">" + esc(line) + "</span>\n" : esc(line) + "\n";
    // "RK3A.log:12: error: ...": line 12's text below it.
    std::size_t colon = line.find(':');
    std::size_t second = colon == std::string::npos ? colon : line.find(':', colon + 1);
    if (cls && second != std::string::npos) {
      std::string number = line.substr(colon + 1, second - colon - 1);
      if (!number.empty() && number.size() < 6 &&
          number.find_first_not_of("0123456789") == std::string::npos) {
        auto it = keyed.find(static_cast<std::size_t>(std::stoul(number)));
        if (it != keyed.end())
          out += "<span class=\"keyed\">    line " + number + ": " + esc(it->second) + "</span>\n";
      }
    }
    start = end + 1;
  }
  return out + "</pre>\n";
}

// A byte count as 12,164.
std::string grouped(std::int64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string back_link() {
  return "<p><a href=\"/\">Back to the upload form</a></p>\n";
}

std::string counts(const Submission& s) {
  return base::counted(static_cast<std::size_t>(s.errors), "error", "errors", base::Tr::english()) + ", " +
         base::counted(static_cast<std::size_t>(s.warnings), "warning", "warnings", base::Tr::english());
}

// A download link that names what it downloads: "RK3A, submission 4, 12,164 bytes".
std::string download(const Submission& s) {
  return "<a href=\"/judge/file/" + std::to_string(s.id) + "\">" +
         (s.team.empty() ? "refused file" : esc(s.team)) + ", submission " + std::to_string(s.id) + ", " +
         grouped(s.size) + " bytes</a>";
}

std::string judge_form(const std::string& token) {
  return "<form method=\"post\" action=\"/judge/run\">\n<input type=\"hidden\" name=\"token\" value=\"" +
         esc(token) + "\">\n<p><button type=\"submit\" id=\"judge-now\">Judge now</button></p>\n</form>\n";
}

std::string publish_form(const std::string& token) {
  return "<form method=\"post\" action=\"/judge/publish\">\n<input type=\"hidden\" name=\"token\" "
         "value=\"" +
         esc(token) +
         "\">\n<p><button type=\"submit\" id=\"publish\">Publish</button> makes these results public.</p>\n"
         "</form>\n";
}

std::string draft_links() {
  return "<a href=\"/judge/draft/results.html\">results.html</a>, <a "
         "href=\"/judge/draft/results.txt\">results.txt</a>, <a "
         "href=\"/judge/draft/results.csv\">results.csv</a>";
}

}  // namespace

std::string team_page(const Contest& contest) {
  std::string body = deadline_line(contest);
  if (contest.closed) {
    body += "<p class=\"error\">The deadline has passed: no more reports are taken.</p>\n";
  } else {
    body +=
        "<p>Send your team's report file (CALL.log, as logbook writes it), or the Cabrillo log another "
        "contest "
        "logger wrote (CALL.cbr). It is checked at once; you get "
        "the findings and a receipt. You may send it again: the latest submission counts.</p>\n"
        "<form method=\"post\" action=\"/upload\" enctype=\"multipart/form-data\">\n"
        "<p><label for=\"report\">Report file:</label> <input type=\"file\" id=\"report\" name=\"report\" "
        "required></p>\n<p><button type=\"submit\" id=\"send\">Send the report</button></p>\n</form>\n";
  }
  body += "<p><a href=\"/received\">Logs received</a> so far</p>\n";
  body += contest.published ? "<p><a href=\"/results/\" id=\"results\">The results</a> are published.</p>\n"
                            : "<p>The results will be here once the judges publish them.</p>\n";
  return document(contest, "", body);
}

std::string received_page(const Contest& contest, const std::vector<Submission>& counting) {
  std::string body =
      deadline_line(contest) + "<h2>Logs received (" + std::to_string(counting.size()) + ")</h2>\n";
  if (counting.empty()) {
    body += "<p>No log has been received yet.</p>\n";
  } else {
    body +=
        "<table id=\"received\">\n<tr><th>Team</th><th>Latest submission (UTC)</th>"
        "<th>Check</th></tr>\n";
    for (const Submission& s : counting)
      body += "<tr><td>" + esc(s.team) + "</td><td>" + esc(s.received) + "</td><td>" +
              (!s.accepted()   ? std::string("<span class=\"warning\">not checked</span>")
               : s.errors == 0 ? std::string("no errors")
                               : "<span class=\"error\">" +
                                     base::counted(static_cast<std::size_t>(s.errors), "error", "errors",
                                                   base::Tr::english()) +
                                     "</span>") +
              "</td></tr>\n";
    body += "</table>\n";
  }
  return document(contest, "Logs received", body + back_link());
}

std::string receipt_page(const Contest& contest, const Submission& s,
                         const std::map<std::size_t, std::string>& keyed) {
  std::string heading = s.errors == 0 ? "<h2 class=\"ok\">Report received</h2>"
                                      : "<h2 class=\"note\">Received, with " +
                                            base::counted(static_cast<std::size_t>(s.errors), "error",
                                                          "errors", base::Tr::english()) +
                                            "</h2>";
  std::string body =
      heading +
      "\n<table id=\"receipt\">\n"
      "<tr><th>Submission</th><td id=\"submission\">" +
      std::to_string(s.id) + "</td></tr>\n<tr><th>Team</th><td id=\"team\">" + esc(s.team) +
      "</td></tr>\n<tr><th>Received (UTC)</th><td id=\"received\">" + esc(s.received) +
      "</td></tr>\n<tr><th>SHA-256</th><td id=\"sha256\"><code>" + esc(s.sha256) +
      "</code></td></tr>\n<tr><th>File</th><td>" + name_text(s.file_name) + " (" + std::to_string(s.size) +
      " bytes)</td></tr>\n</table>\n<p>The latest submission of a team counts: this one replaces any "
      "earlier one of " +
      esc(s.team) + ".</p>\n<h2>Check: " + counts(s) + "</h2>\n" +
      (s.errors > 0 ? "<p class=\"note\">Errors do not refuse the report: the judges decide. You may mend "
                      "the log and send it again.</p>\n"
                    : "") +
      findings_block(s.findings, keyed) + back_link();
  return document(contest, "Receipt", body);
}

std::string refused_page(const Contest& contest, const Submission& s) {
  std::string body =
      "<h2 class=\"error\">Report refused</h2>\n<p>" + name_text(s.file_name) + "</p>\n<p id=\"reason\">" +
      esc(s.status) +
      "</p>\n<p>Nothing of your team was replaced; the judges keep the file all the same.</p>\n" +
      back_link();
  return document(contest, "Refused", body);
}

std::string message_page(const Contest& contest, const std::string& heading, const std::string& text) {
  return document(contest, heading,
                  "<h2>" + esc(heading) + "</h2>\n<p id=\"message\">" + esc(text) + "</p>\n" + back_link());
}

std::string judges_page(const Contest& contest, const std::vector<Submission>& all,
                        const std::map<std::string, std::int64_t>& pins, const std::string& token,
                        const ResultsState& results, const std::vector<std::string>& ubn_files,
                        const JudgesView& view) {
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
           "\"><button type=\"submit\">" + label + "</button></form>";
  };
  // A submission from another address than the team's accepted one before it.
  auto from = [](const std::vector<const Submission*>& list, std::size_t i) -> std::string {
    if (i == 0 || list[i]->address.empty() || list[i - 1]->address.empty() ||
        list[i]->address == list[i - 1]->address)
      return {};
    return " <span class=\"warning flag\">from another address than #" + std::to_string(list[i - 1]->id) +
           "</span>";
  };
  std::string body = deadline_line(contest) + "<h2>Teams (" + std::to_string(teams.size()) + ")</h2>\n";
  body +=
      "<table id=\"teams\">\n<tr><th>Team</th><th>Counts</th><th>Received (UTC)</th><th>Check</th>"
      "<th>SHA-256</th><th>Others</th></tr>\n";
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
        others += "<a href=\"/judge/?team=" + esc(team) + "\">All " + std::to_string(list.size()) +
                  " submissions of " + esc(team) + "</a>";
        break;
      }
      others += download(*list[i]) + " " + esc(list[i]->received) + " (" + counts(*list[i]) + ")" +
                from(list, i) + " " + pin_form(team, list[i]->id, "Count this one") + "<br>";
    }
    std::string counting = download(last) + from(list, counts_at);
    if (pin != pins.end())
      counting += " <span class=\"note\">pinned</span> " + pin_form(team, 0, "Let the latest count");
    body += "<tr><td>" + esc(team) + "</td><td>" + counting + "</td><td>" + esc(last.received) + "</td><td>" +
            counts(last) + "</td><td><code>" + esc(last.sha256.substr(0, 16)) + "</code></td><td>" +
            (others.empty() ? "-" : others) + "</td></tr>\n";
  }
  body += "</table>\n";
  if (!refused.empty()) {
    body += "<h2>Refused files (" + std::to_string(refused.size()) +
            ")</h2>\n<table id=\"refused\">\n<tr><th>File</th><th>Received (UTC)</th><th>Name given</th>"
            "<th>Reason</th></tr>\n";
    std::size_t from = whole || refused.size() <= kShownRefused ? 0 : refused.size() - kShownRefused;
    for (std::size_t i = refused.size(); i-- > from;) {
      const Submission* s = refused[i];
      body += "<tr><td>" + download(*s) + "</td><td>" + esc(s->received) + "</td><td>" +
              name_text(s->file_name) + "</td><td>" + esc(s->status) + "</td></tr>\n";
    }
    body += "</table>\n";
    if (from > 0)
      body += "<p><a href=\"/judge/?refused=all\">All " + std::to_string(refused.size()) +
              " refused files</a></p>\n";
  }
  if (whole) body += "<p><a href=\"/judge/\">Back to all teams</a></p>\n";
  body += "<h2>Results</h2>\n" + judge_form(token) +
          "<p>Judge now judges every team's file that counts; the results are for the judges only until they "
          "press Publish.</p>\n";
  if (results.draft) {
    body += "<p>Not yet published: " + draft_links() + "</p>\n";
    if (!results.draft_ubn.empty()) {
      body += "<p>Their UBN reports:";
      for (const std::string& f : results.draft_ubn)
        body += " <a href=\"/judge/draft/ubn/" + esc(f) + "\">" + esc(f) + "</a>";
      body += "</p>\n";
    }
    body += publish_form(results.publish_token);
  }
  if (results.published) {
    body +=
        "<p>Published: <a href=\"/results/\">results.html</a> (public), <a "
        "href=\"/results/results.txt\">results.txt</a>, "
        "<a href=\"/results/results.csv\">results.csv</a></p>\n";
    if (!ubn_files.empty()) {
      body += "<p>UBN reports (judges only):";
      for (const std::string& f : ubn_files)
        body += " <a href=\"/results/ubn/" + esc(f) + "\">" + esc(f) + "</a>";
      body += "</p>\n";
    }
  }
  return document(contest, "Judges", body);
}

std::string judged_page(const Contest& contest, const JudgeOutcome& outcome,
                        const std::string& publish_token) {
  std::string body;
  if (outcome.status == 0)
    body = "<h2 class=\"ok\">Judged: the results are ready for the judges</h2>\n<pre id=\"summary\">" +
           esc(outcome.summary) + "</pre>\n<p>Look at them first: " + draft_links() +
           ". The public page keeps the last published results until you press Publish.</p>\n" +
           publish_form(publish_token);
  else
    body = "<h2 class=\"error\">Nothing judged</h2>\n";
  if (!outcome.errors.empty()) body += "<pre id=\"judge-messages\">" + esc(outcome.errors) + "</pre>\n";
  body += "<p><a href=\"/judge/\">Back to the judges' page</a></p>\n";
  return document(contest, "Judge now", body);
}

std::string nothing_to_judge_page(const Contest& contest) {
  return document(
      contest, "Judge now",
      "<h2>Nothing to judge</h2>\n<p id=\"message\">No team has sent a report that was accepted yet, "
      "so there are no results to make. Press Judge now again once reports have come.</p>\n"
      "<p><a href=\"/judge/\">Back to the judges' page</a></p>\n");
}

std::string published_page(const Contest& contest) {
  return document(contest, "Published",
                  "<h2 class=\"ok\">Results published</h2>\n<p>Everyone now sees them: <a "
                  "href=\"/results/\">the results page</a>.</p>\n<p><a href=\"/judge/\">Back to the judges' "
                  "page</a></p>\n");
}

}  // namespace report::serve
