// A Cabrillo or ADIF log into a report: the format named, or found from the content (a Cabrillo log
// begins with START-OF-LOG:, an ADI file with a field or holds an <EOH>), read and fitted into a
// report's columns. What import, the judge and the log robot call.
#pragma once
#include <optional>
#include <string_view>

#include "report/import/imported_report.h"

namespace report::import {

// The format of bytes, or nullopt when they are neither.
std::optional<Format> detect_format(std::string_view bytes);

// bytes read as `format`, or as the format they show when none is given. Imported::error says when they
// are neither, or cannot be read as the one given.
Imported import_log(std::string_view bytes, std::optional<Format> format, Refused refused);

}  // namespace report::import
