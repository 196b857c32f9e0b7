#include "report/cmd_judge.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <set>

#include "base/counted.h"
#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/config_file.h"
#include "report/exit_status.h"
#include "report/judge/inputs.h"
#include "report/judge/keys_file.h"
#include "report/judge/output.h"
#include "report/judge/published.h"
#include "report/judge/score.h"
#include "report/judge/text.h"
#include "report/key_option.h"
#include "report/language.h"
#include "report/value_checks.h"

namespace report {

namespace {

using Clock = std::chrono::steady_clock;

struct JudgeCommandOptions {
  KeyOption key;
  std::string keys_file;
  std::vector<std::string> inputs;
  std::string out = "results";
  std::string not_submitted = "count";
  std::string uniques;  // empty: as not_submitted
  std::string resubmitted = "fail";
  std::string clock_correction = "on";
  std::string title, date;
  bool bom = false;
  std::string lang = "en";
  base::Phrase settings;  // the config file's line, when the run read one
  judge::Options judging;
};

// One line on a terminal's standard error that says how far a long run has come: shown only once the run
// has taken a second, redrawn at most ten times a second, and wiped before anything else is written.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool terminal) : err_(err), terminal_(terminal), start_(Clock::now()) {}
  ~ProgressLine() { clear(); }

  void show(const char* what, std::size_t done, std::size_t total) {
    if (!terminal_) return;
    auto now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) ||
        (shown_ && now - last_ < std::chrono::milliseconds(100) && done < total))
      return;
    std::string line = std::string("logbook-report judge: ") + base::format(_(what), done, total);
    err_ << '\r' << line << std::string(width_ > line.size() ? width_ - line.size() : 0, ' ') << std::flush;
    width_ = std::max(width_, line.size());
    shown_ = true;
    last_ = now;
  }

  void clear() {
    if (!shown_) return;
    err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool terminal_;
  Clock::time_point start_, last_;
  bool shown_ = false;
  std::size_t width_ = 0;
};

std::string seconds_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, _("%.2f s"), s);
  return buf;
}

int run_judge(const JudgeCommandOptions& o, std::ostream& out, std::ostream& err, bool terminal) {
  const auto start = Clock::now();
  std::optional<logfile::Key> key = take_key(o.key, err);
  if (!key) return kExitTrouble;
  judge::Options options = o.judging;
  options.count_not_submitted = o.not_submitted == "count";
  if (!o.uniques.empty()) options.count_uniques = o.uniques == "count";
  options.clock_correction = o.clock_correction == "on";
  std::string why_language;
  std::optional<Language> language = language_of(o.lang, &why_language);
  if (!language) {
    err << "logbook-report: --lang " << o.lang << ": " << why_language << _("; nothing written") << "\n";
    return kExitTrouble;
  }
  std::string dir = o.out;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  judge::KeysFile keys;
  if (!o.keys_file.empty()) {
    keys = judge::read_keys_file(o.keys_file);
    if (!keys.error.empty()) {
      err << "logbook-report: " << keys.error << _("; nothing written") << "\n";
      return kExitTrouble;
    }
  }

  judge::ReportPaths paths = judge::report_paths(o.inputs);
  for (const std::string& p : paths.problems) err << p << '\n';
  if (paths.files.empty()) {
    err << "logbook-report: " << _("no report file to judge; nothing written") << "\n";
    return kExitTrouble;
  }
  if (!keys.keys.empty()) {
    std::set<std::string> given;
    for (const std::string& f : paths.files) given.insert(judge::key_name(f));
    for (const auto& [name, key] : keys.keys)
      if (!given.count(name))
        err << "logbook-report: " << base::shown_name(o.keys_file) << ": "
            << base::format(_("no report file named %s among those judged"), base::shown_name(name).c_str())
            << "\n";
  }
  ProgressLine progress(err, terminal);
  judge::ReadTeams read = judge::read_teams(paths.files, *key, keys.keys, [&](std::size_t done) {
    progress.show(N_("reading reports %zu of %zu"), done, paths.files.size());
  });
  progress.clear();

  judge::Publication publication;
  publication.title = o.title;
  publication.date = o.date;
  publication.bom = o.bom;
  publication.language = *language;
  publication.settings = o.settings;
  std::vector<std::string> same = judge::same_team_reports(read.teams);
  if (!same.empty() && o.resubmitted == "fail") {
    for (const std::string& s : same) err << s << '\n';
    err << "logbook-report: "
        << _("a team may send one report (--resubmitted newest takes the newest); nothing written") << "\n";
    return kExitTrouble;
  }
  if (!same.empty()) {
    publication.not_judged = judge::keep_newest(read);
    for (const judge::NotJudged& n : publication.not_judged)
      err << "logbook-report: " << base::shown_name(n.file) << ": " << n.reason.in(base::Tr::locale())
          << _("; not judged") << "\n";
  }
  const std::vector<judge::Team>& teams = read.teams;
  publication.notes = read.notes;
  bool any = false;
  for (std::size_t t = 0; t < teams.size(); ++t) {
    if (teams[t].checked())
      any = true;
    else
      err << "logbook-report: " << base::shown_name(teams[t].file) << ": "
          << teams[t].reason.in(base::Tr::locale()) << _("; not checked") << "\n";
    if (!read.notes[t].empty())
      err << "logbook-report: " << base::shown_name(teams[t].file) << ": "
          << read.notes[t].in(base::Tr::locale()) << '\n';
  }
  if (!any) {
    err << "logbook-report: "
        << base::format(_("no readable report among %s; nothing written"),
                        base::counted(teams.size(), "file", "files").c_str())
        << "\n";
    return kExitTrouble;
  }

  // The published files name each report by its file name in the directory it was read from (a file
  // given by itself as given), never by the directory's path (the messages above keep the path).
  std::vector<judge::Team> named = teams;
  auto published = [&](std::string& file) {
    auto it = paths.published_names.find(file);
    if (it != paths.published_names.end()) file = it->second;
  };
  for (judge::Team& t : named) published(t.file);
  for (judge::NotJudged& n : publication.not_judged) published(n.file);
  judge::Results results = judge::judge(named, options);
  std::string kept;
  std::string why = judge::write_results(
      dir, named, results, options, publication,
      [&](std::size_t done) { progress.show(N_("writing UBN reports %zu of %zu"), done, teams.size()); }, {},
      &kept);
  progress.clear();
  if (!why.empty()) {
    err << "logbook-report: " << base::format(_("cannot write the results: %s"), why.c_str()) << '\n';
    return kExitTrouble;
  }
  if (!kept.empty())
    err << "logbook-report: "
        << base::format(_("the old results came to hold a file the judge did not write; they are kept in %s"),
                        base::shown_name(kept).c_str())
        << "\n";
  double took = std::chrono::duration<double>(Clock::now() - start).count();
  out << base::format(_("judged %s in %s: %s"), base::counted(teams.size(), "report", "reports").c_str(),
                      seconds_text(took).c_str(),
                      judge::summary_line(judge::counts_of(teams, results), locale_language()).c_str())
      << (paths.skipped.empty() ? std::string()
                                : base::format(_("; %s named *.log skipped"),
                                               base::counted(paths.skipped.size(), "file", "files").c_str()))
      << base::format(_("; results in %s/"), base::shown_name(dir).c_str()) << "\n";
  return kExitOk;
}

}  // namespace

Command add_judge(CLI::App& parent) {
  auto o = std::make_shared<JudgeCommandOptions>();
  CLI::App& app = add_subcommand(
      parent, "judge", _("Cross-check a contest's reports and write results"),
      _("Reads every report given (a directory: every *.log in it, upper or lower case) and judges each "
        "contact line (lines that check calls no contact are left out). A QSO between teams A and B stands "
        "in "
        "both logs: A's Call names B, at about the same time, A's Received is B's Sent and A's Sent is B's "
        "Received. What a team sent is its written Sent or, where that breaks its relay chain, the Sent the "
        "chain implies; on the first line, 000001 as well. Times are compared round the clock, the shorter "
        "way "
        "across 00:00 (2359 and 0001 are 2 minutes apart). The stages, in order:\n"
        "  1. invalid lines set aside\n"
        "  2. copies: a line whose Call and both exchanges equal an earlier line of the same log (a block "
        "pasted twice) is a dupe of it, at any distance\n"
        "  3. lines whose exchanges agree both ways paired at any time gap (within --exchange-window), "
        "nearest "
        "in time; a pair farther apart than --time-window is credited with a note (\"confirmed: time off by "
        "60 "
        "minutes\": 12:05 keyed 11:05)\n"
        "  4. each team's clock estimated from those pairs and followed over the contest (\"clock 180 min "
        "fast "
        "(from 44 contacts; local time?)\", \"clock 1 min fast at 1000, 6 min fast at 1300\")\n"
        "  5. busted calls by the exchange: an unpaired line of A agreeing both ways with an unpaired line "
        "of "
        "B "
        "naming A is A's busted call for B, whatever A's Call holds (\"busted call: logged RM3K, was "
        "RK3M\")\n"
        "  6. the rest paired by time within --time-window, on the corrected times or on the times as "
        "logged\n"
        "  7. busted calls by the spelling (one character off, or two neighbours swapped)\n"
        "  8. not in log, unverified, not submitted; the reason of a not-in-log names the partner's line "
        "only "
        "when it is plausibly the same contact (\"RA1A logged your numbers at 1100 under RK3N: their busted "
        "call\"; else \"no line of RA1A names you within 5 minutes\")\n"
        "  9. dupes\n"
        "Each half is judged on its own copy:\n"
        "  invalid     invalid line: an error of check's line check (Time not HHMM, Call not letters and "
        "digits, Received or Sent not six digits); not credited, no penalty, no dupe anchor; its partner's "
        "half is still judged on the partner's copy\n"
        "  confirmed   paired with a line of B naming A, and the received exchange is what B sent; credited\n"
        "  wrong       wrong received exchange: paired by time, but the received exchange differs from what "
        "B "
        "sent; not credited\n"
        "  busted      busted call: not paired, while a team logged this contact naming A with both "
        "exchanges "
        "agreeing (stage 5, or stage 7 for a call one character off), and that team keeps its half; or, in "
        "stage 8, the line received within --time-window exactly what an unpaired line naming A sent (that "
        "line's not-in-log: \"logged your numbers at 1100 under RK3N\"); not credited\n"
        "  NIL         not in log: the Call is a team that sent a report, and none of the above; not "
        "credited\n"
        "  dupe        a copy, or the same Call again less than --dupe-window minutes after an earlier line "
        "with it that is credited, each team by its own log (check's and the editor's rule); not credited, "
        "no "
        "penalty\n"
        "  unverified  the Call is a team whose report was not checked; credited\n"
        "  not-sent    not submitted: the Call is no team that sent a report; credited or not by "
        "--not-submitted, and a unique as well when no other team logged that call\n"
        "Score: --points-per-qso per credited contact, less the penalties; equal scores share a place.\n\n"
        "Writes the results set, built whole beside --out DIR and then swapped in at once (a run stopped or "
        "failing leaves the old set or the new one, never a mix): results.txt and results.csv (per team: "
        "place, "
        "members, claimed points, each class, the share of its lines cross-checked, its clock, the reduction "
        "and the score; then the reports not checked, the files not judged and notes), results.html (one "
        "self-contained page with the ranking and charts, printable on A4), ubn/CALL.txt per team (its "
        "claim, score and clock, every contact not credited with the reason and the partner's line, and what "
        "others lost with it) and ubn/NOT-SUBMITTED.txt (the reverse logs of the calls that sent no report). "
        "DIR is the judge's own: when it exists it must hold nothing but such results, else nothing is "
        "written. A summary line goes to standard output.\n\n"
        "A file that cannot be read, is cut short or was written with another key is not checked: it gets a "
        "line on standard error, is listed in the results with its reason, and its team still counts as "
        "having "
        "sent a report. A report whose entry holds no call sign is judged under its file name when that is a "
        "call sign (RA1A.log), with a note; else it is not checked.\n\n"
        "Exit status: 0 when the results are written, whatever the reports held; 2 for a usage error, a keys "
        "file that cannot be taken, two reports of one team call sign under --resubmitted fail (all named, "
        "nothing written), no readable report, an --out that holds other files, or results that cannot be "
        "written (the old results then stand as they were)."),
      false);
  add_key_option(app, o->key);
  app.add_option("--out", o->out,
                 wrap_help(_("Directory of the results (default results), made when missing and replaced "
                             "whole by each run; it must hold nothing but the judge's results")))
      ->type_name(N_("DIR"));
  app.add_option(
         "--dupe-window", o->judging.dupe_window,
         wrap_help(_("A repeat less than this many minutes after a credited line with the same Call is a "
                     "dupe (default 5)")))
      ->check(whole_number_within(0, 1440))
      ->type_name(N_("MIN"));
  app.add_option("--time-window", o->judging.time_window,
                 wrap_help(_("Minutes, inclusive, the two halves of a contact may lie apart (default 5)")))
      ->check(whole_number_within(0, 1440))
      ->type_name(N_("MIN"));
  app.add_option(
         "--exchange-window", o->judging.exchange_window,
         wrap_help(_("Minutes, inclusive, two lines whose exchanges agree both ways may lie apart and "
                     "still pair (default 720: any gap round the clock)")))
      ->check(whole_number_within(0, 1440))
      ->type_name(N_("MIN"));
  app.add_option("--clock-min-pairs", o->judging.clock_min_pairs,
                 wrap_help(_("Exchange-matched pairs a team needs for its clock offset to be estimated "
                             "(default 5)")))
      ->check(whole_number_within(1, 100000))
      ->type_name("N");
  app.add_option(
         "--clock-correction", o->clock_correction,
         wrap_help(_("Whether times are corrected by the teams' clock offsets before pairing by time: "
                     "on (default) or off; the offsets are reported either way, never penalised")))
      ->check(one_of({"on", "off"}))
      ->type_name("on|off");
  app.add_option(
         "--not-submitted", o->not_submitted,
         wrap_help(_("Whether contacts with teams that sent no report are credited: count (default) or "
                     "remove")))
      ->check(one_of({"count", "remove"}))
      ->type_name("count|remove");
  app.add_option(
         "--uniques", o->uniques,
         wrap_help(_("Whether a contact with a team that sent no report and that no other team logged "
                     "(a unique) is credited: count or remove (default: as --not-submitted)")))
      ->check(one_of({"count", "remove"}))
      ->type_name("count|remove");
  app.add_option("--points-per-qso", o->judging.points_per_qso,
                 wrap_help(_("Points per credited contact (default 1)")))
      ->check(whole_number_within(0, 1000))
      ->type_name("N");
  app.add_option("--nil-penalty", o->judging.nil_penalty,
                 wrap_help(_("Points taken off per not-in-log line (default 0)")))
      ->check(whole_number_within(0, 1000))
      ->type_name("N");
  app.add_option("--busted-penalty", o->judging.busted_penalty,
                 wrap_help(_("Points taken off per busted call (default 0)")))
      ->check(whole_number_within(0, 1000))
      ->type_name("N");
  app.add_option(
         "--keys", o->keys_file,
         wrap_help(
             _("File of the teams' own keys: lines \"FILE-NAME KEY\" (a report's file name without "
               "its directory, a blank, the key), # comments; a backslash before a blank keeps it "
               "(RK3A\\ club.log); a report not named there is read with --key. No key is ever printed")))
      ->type_name(N_("FILE"));
  app.add_option("--resubmitted", o->resubmitted,
                 wrap_help(_("Two reports of one team: fail (default; nothing written) or newest (the one "
                             "modified last is judged, the others listed as replaced by it)")))
      ->check(one_of({"fail", "newest"}))
      ->type_name("fail|newest");
  app.add_option("--title", o->title,
                 wrap_help(_("Title at the top of results.txt and the page (default "
                             "\"Contest results\")")))
      ->type_name(N_("TEXT"));
  app.add_option("--date", o->date, wrap_help(_("Date of the contest, printed under the title")))
      ->type_name(N_("TEXT"));
  app.add_flag("--bom", o->bom,
               wrap_help(_("Begin results.csv with UTF-8's byte-order mark, so that a spreadsheet reads the "
                           "Cyrillic right")));
  app.add_option("--lang", o->lang,
                 wrap_help(_("Language of results.txt, results.html and the UBN files: en (default) or ru; "
                             "results.csv and the messages on the terminal do not change with it")))
      ->check(one_of({"en", "ru"}))
      ->type_name("en|ru");
  app.add_option(N_("FILE|DIR"), o->inputs, wrap_help(_("Report files (TEAM.log), or directories of them")))
      ->required()
      ->type_name("");
  CLI::App* self = &app;
  Command command{&app, [o, self](std::ostream& out, std::ostream& err) {
                    if (std::optional<ConfigUse> use = config_used(*self))
                      o->settings = base::Phrase(
                          [use = *use](const base::Tr& tr) { return settings_line(use, "judge", tr); });
                    return run_judge(*o, out, err, ::isatty(STDERR_FILENO) == 1);
                  }};
  command.output_is_summary = true;  // the results are the files; standard output only tells of them
  return command;
}

}  // namespace report
