/*
 * Picks the reader for a log's bytes, by the format given or else by their content, and passes its
 * result to fit_report, which also carries a reader's error on.
 */
#include "report/import/import_log.h"

#include "base/messages.h"
#include "base/phrase.h"
#include "report/import/adif_reader.h"
#include "report/import/cabrillo_reader.h"

namespace report::import {

std::optional<Format> detect_format(std::string_view bytes) {
  // Cabrillo is tried first, so a Cabrillo log that happens to hold an <EOH> is still read as
  // Cabrillo.
  if (looks_like_cabrillo(bytes)) return Format::cabrillo;
  if (looks_like_adif(bytes)) return Format::adif;
  return std::nullopt;
}

Imported import_log(std::string_view bytes, std::optional<Format> format, Refused refused) {
  if (!format) format = detect_format(bytes);
  if (!format) {
    Imported out;
    out.error = base::Phrase::message(N_(
        "neither a Cabrillo log (its first line START-OF-LOG:) nor an ADIF file (<NAME:LENGTH>value fields, "
        "a header ended by <EOH>)"));
    return out;
  }
  return fit_report(*format == Format::cabrillo ? read_cabrillo(bytes) : read_adif(bytes), refused);
}

}  // namespace report::import
