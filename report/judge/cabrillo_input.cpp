#include "report/judge/cabrillo_input.h"

#include "base/text_format.h"
#include "report/import/cabrillo_reader.h"
#include "report/import/import_log.h"
#include "report/judge/inputs.h"
#include "report/report_file.h"

namespace report::judge {

Team read_team(const std::string& path, const logfile::Key& key, base::Phrase* note) {
  FileBytes input = read_bytes(path);
  if (!input.reason.empty()) return team_of(read_report(path, key), note);  // its fault, in its words
  if (!import::looks_like_cabrillo(input.bytes)) return team_of(decode_report(path, input.bytes, key), note);

  import::Imported imported =
      import::import_log(input.bytes, import::Format::cabrillo, import::Refused::placeholder);
  ReportFile file;
  file.path = path;
  if (!imported.error.empty()) {
    file.fault = ReadFault::not_a_report;
    file.reason = base::Phrase([error = imported.error](const base::Tr& tr) {
      return base::format(tr("a Cabrillo log that cannot be read: %s"), error.in(tr).c_str());
    });
  } else {
    file.decoded.report = std::move(imported.report);
    file.decoded.record_bytes = logfile::kRecordsSize;
    file.decoded.entries = 3;
    // A log whose CALLSIGN is missing or does not fit is judged under its file name, as a report file
    // without a call sign is.
    if (logfile::team_call(file.decoded.report) == "NONE")
      file.decoded.report.call.resize(logfile::kCallValue);
  }
  Team t = team_of(file, note);
  t.format = "Cabrillo";
  if (t.checked()) t.line_reasons = std::move(imported.line_reasons);
  for (const import::LineNote& n : imported.refused) {
    // A contact that did not fit is its line's reason; the note tells of the entry's values.
    if (n.line == 0 || (n.contact && !t.line_reasons.empty()) || note == nullptr) continue;
    *note = base::Phrase([before = *note, line = n.line, text = n.text](const base::Tr& tr) {
      std::string out = before.in(tr);
      return out + (out.empty() ? "" : "; ") +
             base::format(tr("line %zu of the Cabrillo log: %s"), static_cast<std::size_t>(line),
                          text.in(tr).c_str());
    });
  }
  return t;
}

}  // namespace report::judge
