// One judge input read whole: a Cabrillo log (a .cbr or .log file whose first line is START-OF-LOG:)
// through the importer into the report the judge reads, every other file as a report file. A Cabrillo
// contact that does not fit the log stays a line, with a blank Call, and the importer's reason.
#pragma once
#include <string>

#include "logfile/codec.h"
#include "report/judge/types.h"

namespace report::judge {

// The team of the file at path, as team_of gives it (note as there); an imported Cabrillo log's entry
// values that do not fit are added to the note.
Team read_team(const std::string& path, const logfile::Key& key, base::Phrase* note);

}  // namespace report::judge
