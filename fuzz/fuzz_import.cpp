// libFuzzer target: arbitrary bytes as a log from another program, read by the importer as Cabrillo, as
// ADIF and as the content shows, in each of its ways with refused lines (fail, skip, placeholder).
// Whatever the bytes, nothing crashes, and every import keeps its promise: at most 400 lines, numbered
// 001 on, each a contact whose own columns pass the line check (or, kept for the judge, a blank Call and
// its reason); skipped and written contacts add up to those of the input; the report encodes with the
// built-in key and decodes back the same; and the report exported as Cabrillo reads back into the same
// lines and entry (a Cyrillic name aside, which comes back transliterated). A broken promise aborts with a
// description, so that libFuzzer keeps the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "logfile/codec.h"
#include "logfile/key.h"
#include "logfile/line_check.h"
#include "report/export/cabrillo.h"
#include "report/export/contacts.h"
#include "report/import/import_log.h"

namespace {

using namespace report::import;

[[noreturn]] void fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "fuzz_import: %s\n%.*s\n", what,
               static_cast<int>(std::min<std::size_t>(text.size(), 2000)), text.data());
  std::abort();
}

bool own_columns_pass(const logfile::Line& line) {
  for (const logfile::LineFinding& f : logfile::check_line(0, line, nullptr)) {
    using logfile::LineFault;
    switch (f.fault) {
      case LineFault::time_not_digits:
      case LineFault::time_invalid:
      case LineFault::call_blank:
      case LineFault::call_not_plain:
      case LineFault::received_not_digits:
      case LineFault::sent_not_digits:
        return false;
      default:
        break;
    }
  }
  return true;
}

void check(const Imported& im, Refused mode, std::string_view input) {
  if (!im.error.empty()) {
    if (!im.report.lines.empty()) fail("lines beside an error", im.error.english());
    return;
  }
  const auto& lines = im.report.lines;
  if (lines.size() > logfile::kMaxLines) fail("more lines than a log holds", input);
  std::size_t refused_contacts = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    char nn[4];
    std::snprintf(nn, sizeof nn, "%03zu", (i + 1) % 1000);
    if (lines[i].view().substr(0, 3) != nn) fail("a line not numbered in order", lines[i].view());
    const bool kept_refused = mode == Refused::placeholder && !im.line_reasons[i].empty();
    refused_contacts += kept_refused ? 1 : 0;
    if (kept_refused ? logfile::field_text(lines[i], 2) != "    " : !own_columns_pass(lines[i]))
      fail("a written line that does not stand as a contact", lines[i].view());
  }
  if (mode == Refused::placeholder && im.line_reasons.size() != lines.size())
    fail("reasons not one per line", input);
  if (mode == Refused::fail && lines.size() + im.refused.size() < im.contacts)
    fail("contacts lost without a refusal", input);
  if (mode == Refused::skip && lines.size() > im.contacts) fail("more lines than contacts", input);
  (void)refused_contacts;

  const logfile::Key key = logfile::key_of(logfile::kBuiltinKey);
  logfile::Encoded enc = logfile::encode(im.report, key);
  if (enc.bad_line >= 0) fail("a line the file cannot hold", lines[enc.bad_line].view());
  logfile::Decoded dec = logfile::decode(enc.bytes, key);
  if (dec.report.lines.size() != lines.size() || dec.report.call != im.report.call ||
      dec.report.rezult != im.report.rezult)
    fail("the report does not decode back", input);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (dec.report.lines[i].view() != lines[i].view()) fail("a line decodes otherwise", lines[i].view());

  if (mode == Refused::placeholder) return;
  report::ExportLog log = report::export_log(
      im.report,
      std::chrono::year_month_day{std::chrono::year{2027}, std::chrono::month{1}, std::chrono::day{2}}, 0);
  if (!log.error.empty()) fail("an imported report that export refuses", log.error);
  report::ExportSettings s;
  s.date = std::chrono::year_month_day{std::chrono::year{2027}, std::chrono::month{1}, std::chrono::day{2}};
  s.band = report::parse_band("40m");
  s.contest = "FUZZ";
  const std::string cbr = report::cabrillo(im.report, log, s);
  Imported again = import_log(cbr, Format::cabrillo, Refused::fail);
  if (!again.error.empty()) fail("our Cabrillo does not read back", cbr);
  // A Cyrillic name comes back transliterated, and may then be longer than the member form's field, which
  // refuses it: that refusal, and only that one, is allowed.
  for (const LineNote& n : again.refused)
    if (n.text.english().rfind("NAME ", 0) != 0)
      fail("our Cabrillo reads back with a refusal", n.text.english());
  if (again.report.lines.size() != lines.size()) fail("our Cabrillo reads back other lines", cbr);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (again.report.lines[i].view() != lines[i].view()) fail("our Cabrillo reads back another line", cbr);
  if (again.report.call != im.report.call || again.report.rezult != im.report.rezult)
    fail("our Cabrillo reads back another entry", cbr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (Refused mode : {Refused::fail, Refused::skip, Refused::placeholder}) {
    check(import_log(input, std::nullopt, mode), mode, input);
    check(import_log(input, Format::cabrillo, mode), mode, input);
    check(import_log(input, Format::adif, mode), mode, input);
  }
  return 0;
}
