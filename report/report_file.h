// Reading one report file for logbook-report: the file's bytes decoded with the key, or the reason it
// cannot be decoded, in words for a one-line message that names the file.
#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/phrase.h"
#include "logfile/codec.h"
#include "report/exit_status.h"

namespace report {

enum class ReadFault {
  none,
  missing,         // no such file
  not_a_report,    // bytes that hold no report at all (a text or CSV file): logfile::holds_a_report
  unreadable,      // cannot be opened or read (permission, I/O error, a directory, no regular file)
  cut_in_records,  // the data ends inside the members' records
  cut_in_entries,  // the data ends inside the entry strings
  other_key,       // written with another scramble key
};

struct ReportFile {
  std::string path;
  logfile::Decoded decoded;  // meaningful when fault is none
  ReadFault fault = ReadFault::none;
  base::Phrase reason;  // "No such file or directory", "written with another key", ...; empty when none
};

// The path that stands for standard input.
inline constexpr std::string_view kStandardInput = "-";

// Reads and decodes the file at path, or standard input for "-" (a pipe or a terminal too, read to its
// end). Never throws for a bad file: the fault says what is wrong.
ReportFile read_report(const std::string& path, const logfile::Key& key);

// The bytes of the file at path (standard input for "-"), read as read_report reads them; on failure,
// reason says why ("No such file or directory", "not a regular file", "larger than 1 MiB ...").
struct FileBytes {
  std::string bytes;
  std::string reason;  // "" when read
  bool missing = false;
};
FileBytes read_bytes(const std::string& path);

// Decodes bytes already read from path, with the same faults as read_report for what they hold.
ReportFile decode_report(const std::string& path, std::string_view bytes, const logfile::Key& key);

// The one line for standard error that names a file which cannot be decoded and why:
// "logbook-report: PATH: REASON" ("standard input" for "-"), in the locale's language.
std::string fault_line(const ReportFile& file);

// Reads every one of paths in turn and hands each report that decodes to use; each one that does not gets
// its fault_line on err, and the others still go on. kExitTrouble when any file could not be decoded.
template <class Use>
int for_each_report(const std::vector<std::string>& paths, const logfile::Key& key, std::ostream& err,
                    Use&& use) {
  int status = kExitOk;
  for (const std::string& path : paths) {
    ReportFile file = read_report(path, key);
    if (file.fault != ReadFault::none) {
      err << fault_line(file) << '\n';
      status = kExitTrouble;
      continue;
    }
    use(file);
  }
  return status;
}

}  // namespace report
