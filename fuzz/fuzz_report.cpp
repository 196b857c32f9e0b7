// libFuzzer target: arbitrary bytes as a report file for logbook-report, decoded and taken through every
// output of show, check, export and judge in process. Whatever the bytes, nothing crashes, and every output
// keeps its promise: text in UTF-8 without control bytes and no line wider than 80 columns, one JSON object
// that parses back, CSV rows of seven fields, Cabrillo and ADIF in printable ASCII with CR LF line ends,
// ADIF field lengths that match their values, and the judge's classes one per contact line, adding up in
// the tallies, with its texts in UTF-8 and its page holding no markup from the report. A broken promise
// aborts with a description, so that libFuzzer keeps the input. The input's last byte also picks the options.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "logfile/key.h"
#include "report/check.h"
#include "report/cmd_check.h"
#include "report/export/adif.h"
#include "report/export/cabrillo.h"
#include "report/export/contacts.h"
#include "report/export/csv.h"
#include "report/judge/csv.h"
#include "report/judge/html.h"
#include "report/judge/score.h"
#include "report/judge/text.h"
#include "report/judge/ubn.h"
#include "report/report_file.h"
#include "report/show_json.h"
#include "report/show_text.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "fuzz_report: %s\n%.*s\n", what,
               static_cast<int>(std::min<std::size_t>(text.size(), 2000)), text.data());
  std::abort();
}

// Valid UTF-8 with no control character but LF (and CR before LF when crlf), and lines of at most
// max_columns characters (0: any).
void check_text(const char* what, std::string_view s, std::size_t max_columns, bool crlf) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b == '\n') {
      columns = 0;
      ++i;
      continue;
    }
    if (b == '\r' && crlf && i + 1 < s.size() && s[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F) fail(what, s);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) fail(what, s);
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) fail(what, s);
    i += 1 + extra;
    if (max_columns > 0 && ++columns > max_columns) fail(what, s);
  }
}

void check_ascii_crlf(const char* what, std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    if (c == '\n' && i > 0 && s[i - 1] == '\r') continue;
    if (c < ' ' || c > '~') fail(what, s);
  }
  if (!s.empty() && s.substr(s.size() - 2) != "\r\n") fail(what, s);
}

// Every row of seven fields, quoted fields read as RFC 4180 has them.
void check_csv(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    int fields = 1;
    for (;;) {
      if (i < s.size() && s[i] == '"') {
        for (++i;; ++i) {
          if (i >= s.size()) fail("CSV: an open quote", s);
          if (s[i] == '"' && (i + 1 >= s.size() || s[i + 1] != '"')) break;
          if (s[i] == '"') ++i;
        }
        ++i;
      } else {
        while (i < s.size() && s[i] != ',' && s[i] != '\r' && s[i] != '\n' && s[i] != '"') ++i;
      }
      if (i < s.size() && s[i] == ',') {
        ++fields, ++i;
        continue;
      }
      if (s.substr(i, 2) != "\r\n") fail("CSV: a row that does not end in CR LF", s);
      i += 2;
      break;
    }
    if (fields != 7) fail("CSV: a row without seven fields", s);
  }
}

void check_adif_lengths(std::string_view s) {
  for (std::size_t at = s.find('<'); at != std::string_view::npos; at = s.find('<', at + 1)) {
    std::size_t colon = s.find(':', at), close = s.find('>', at);
    if (close == std::string_view::npos) fail("ADIF: an open tag", s);
    if (colon == std::string_view::npos || colon > close) continue;
    std::size_t length = std::stoul(std::string(s.substr(colon + 1, close - colon - 1)));
    std::size_t next = close + 1 + length;
    if (next > s.size() || (s[next] != ' ' && s[next] != '\r'))
      fail("ADIF: a length that is not its value's", s);
    if (s.substr(close + 1, length).find_first_of("<>") != std::string_view::npos)
      fail("ADIF: a value with a tag in it", s);
    at = next - 1;
  }
}

// The report judged beside a partner that logged its contacts back (some with the exchanges as they stand
// rather than swapped, some minutes off) and a team not checked, and every output of the judge.
void check_judge(const logfile::Report& r, unsigned pick) {
  using namespace report::judge;
  std::vector<Team> teams(3);
  teams[0].file = "fuzz.log";
  teams[0].call = std::string(logfile::team_call(r));
  if (teams[0].call.empty()) teams[0].call = "FUZZ";
  teams[0].report = r;
  teams[1].file = "partner.log";
  teams[1].report.emplace();
  teams[2].file = "other.log";
  teams[2].call = "FUZC";
  teams[2].reason = "written with another key";
  std::string call4 = (teams[0].call + "    ").substr(0, 4);
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const logfile::Line& own = r.lines[i];
    if (teams[1].call.empty()) teams[1].call = std::string(logfile::trim_right(logfile::field_text(own, 2)));
    logfile::Line back = own;
    std::copy(call4.begin(), call4.end(), back.text.begin() + logfile::kFieldStart[2]);
    if ((i + pick) % 3 != 0) {
      std::copy_n(own.text.begin() + logfile::kFieldStart[4], 6, back.text.begin() + logfile::kFieldStart[3]);
      std::copy_n(own.text.begin() + logfile::kFieldStart[3], 6, back.text.begin() + logfile::kFieldStart[4]);
    }
    if ((i + pick) % 5 == 0)
      back.text[logfile::kFieldStart[1] + 3] = static_cast<char>('0' + (i + pick) % 10);
    teams[1].report->lines.push_back(back);
  }
  if (teams[1].call.empty() || teams[1].call == teams[0].call) teams[1].call = "FUZB";

  Options o;
  o.dupe_window = static_cast<int>(pick % 10);
  o.time_window = static_cast<int>((pick >> 4) % 10);
  o.count_not_submitted = (pick & 1) != 0;
  o.nil_penalty = static_cast<int>(pick & 2);
  o.exchange_window = static_cast<int>((pick >> 8) % 40);
  o.clock_min_pairs = 1 + static_cast<int>((pick >> 12) % 6);
  o.clock_correction = (pick & 4) != 0;
  Results results = judge(teams, o);
  for (std::size_t t = 0; t < 2; ++t) {
    const Tally& n = results.teams[t].tally;
    std::size_t contacts = 0;
    for (const logfile::Line& l : teams[t].report->lines) contacts += logfile::is_contact(l) ? 1 : 0;
    if (results.teams[t].lines.size() != contacts || static_cast<std::size_t>(n.lines) != contacts)
      fail("judge: not one class per contact line", teams[t].call);
    if (n.confirmed + n.wrong_exchange + n.busted + n.nil + n.dupes + n.unverified + n.not_submitted +
            n.invalid !=
        n.lines)
      fail("judge: a tally that does not add up", teams[t].call);
    for (const LineVerdict& v : results.teams[t].lines)
      if (v.other.valid() && v.other.line >= 0 &&
          static_cast<std::size_t>(v.other.line) >= teams[v.other.team].report->lines.size())
        fail("judge: a line judged against a line that is not there", teams[t].call);
  }
  check_text("judge text", results_text(teams, results, o), 0, false);
  check_text("judge csv", results_csv(teams, results), 0, true);
  std::string page = results_html(teams, results, o);
  check_text("judge page", page, 0, false);
  if (page.find("<script") != std::string::npos) fail("judge page: markup from the report", page);
  for (std::size_t t = 0; t < teams.size(); ++t) {
    check_text("judge ubn", ubn_text(teams, results, static_cast<int>(t), o), 0, false);
    if (ubn_file_name(teams[t].call).find('/') != std::string::npos)
      fail("judge: a UBN file name with a path", "");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const unsigned pick = size > 0 ? data[size - 1] : 0;
  report::ReportFile file = report::decode_report("fuzz.log", bytes, logfile::key_of(logfile::kBuiltinKey));
  if (file.fault != report::ReadFault::none) {
    std::string line = report::fault_line(file);
    if (file.reason.empty() || line.find('\n') != std::string::npos)
      fail("a fault without its one line", line);
    return 0;
  }
  const logfile::Report& r = file.decoded.report;

  std::vector<report::Finding> findings = report::check_report(file.decoded, {static_cast<int>(pick % 10)});
  for (const report::Finding& f : findings)
    if (f.line > r.lines.size()) fail("a finding beyond the last line", f.message);
  check_text("check output",
             report::format_findings(file.path, findings, r.lines.size(), report::count_contacts(r)), 0,
             false);

  std::string text = report::show_text(file);
  check_text("show text", text, report::kTextColumns, false);
  std::string json = report::show_json(file);
  if (json.find('\n') != json.size() - 1) fail("show json: not one line", json);
  if (!nlohmann::json::accept(json)) fail("show json: does not parse", json);
  std::string csv = report::csv_header() + report::csv_rows(file, (pick & 1) != 0);
  check_text("show csv", csv, 0, true);
  check_csv(csv);
  check_judge(r, pick);

  static const int kOffsets[] = {0, 180, -300, 840, -720, 330};
  report::ExportSettings s;
  s.date = std::chrono::year(2024) / 2 / 29;
  s.utc_offset = kOffsets[pick % 6];
  s.mode = report::modes()[pick % 4].mode;
  if (pick & 0x10) {
    s.khz = 144300;
    s.band = report::band_of_khz(144300);
  } else {
    s.band = &report::bands()[pick % report::bands().size()];
  }
  if (pick & 0x20) s.contest = "RU-TEAM";
  report::ExportLog log = report::export_log(r, s.date, s.utc_offset);
  if (!log.error.empty()) {
    if (log.error.rfind("line ", 0) != 0 || !log.qsos.empty())
      fail("an export error without its line", log.error);
    return 0;
  }
  check_ascii_crlf("cabrillo", report::cabrillo(r, log, s));
  std::string adif = report::adif(log, s, 0);
  check_ascii_crlf("adif", adif);
  check_adif_lengths(adif);
  return 0;
}
