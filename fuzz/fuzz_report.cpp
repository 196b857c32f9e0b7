// libFuzzer target: arbitrary bytes as a report file for logbook-report, decoded and taken through every
// output of show, check and export in process. Whatever the bytes, nothing crashes, and every output keeps
// its promise: text in UTF-8 without control bytes and no line wider than 80 columns, one JSON object that
// parses back, CSV rows of seven fields, Cabrillo and ADIF in printable ASCII with CR LF line ends, and
// ADIF field lengths that match their values. A broken promise aborts with a description, so that
// libFuzzer keeps the input. The input's last byte also picks the options.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "logfile/key.h"
#include "report/adif.h"
#include "report/cabrillo.h"
#include "report/check.h"
#include "report/cmd_check.h"
#include "report/csv.h"
#include "report/export_log.h"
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
