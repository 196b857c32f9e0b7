// The file formats of logbook-report, one entry each: the name --format takes, the file name extensions
// that mark the format, the export's writer and the options it takes and needs, and its line of the
// help. Export, the help and the shell completion all read this table, so that a new format is one entry
// here and its code.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/tr.h"
#include "report/export/options.h"
#include "report/import/imported_report.h"
#include "report/report_file.h"

namespace report {

// The options of export beyond --format, -o and FILE, each a bit of a format's `takes` and `needs`.
enum class FormatOption : std::uint32_t {
  date = 1u << 0,        // --date
  mode = 1u << 1,        // --mode
  band = 1u << 2,        // --band or --freq
  utc_offset = 1u << 3,  // --utc-offset
  contest = 1u << 4,     // --contest
  header = 1u << 5,      // Cabrillo's header: --power, --station, --transmitter, --club, ... --soapbox
  bom = 1u << 6,         // --bom
};

constexpr std::uint32_t operator|(FormatOption a, FormatOption b) {
  return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b);
}
constexpr std::uint32_t operator|(std::uint32_t a, FormatOption b) {
  return a | static_cast<std::uint32_t>(b);
}
constexpr bool has(std::uint32_t set, FormatOption o) {
  return (set & static_cast<std::uint32_t>(o)) != 0;
}

// What a writer gives: the file's bytes, or the reason nothing can be written ("line 7: ..."), and
// warnings about what was written ("line 9: Time 1203 is earlier than ...").
struct Written {
  std::string text;
  std::string error;
  std::vector<std::string> warnings;
};

using FormatWriter = Written (*)(const ReportFile& file, const ExportSettings& settings);

// What a reader gives: a log of that format fitted into a report, or why it cannot be (import_log.h).
using FormatReader = import::Imported (*)(std::string_view bytes, import::Refused refused);

struct Format {
  std::string_view name;                         // --format's value: "cabrillo"
  std::span<const std::string_view> extensions;  // without the dot, the usual one first: "cbr", "log"
  std::string_view help;                         // after the name under "Formats:" in export's help
  FormatWriter write = nullptr;                  // export's writer; null for a format export does not write
  std::uint32_t takes = 0;                       // FormatOption bits: the options the writer reads
  std::uint32_t needs = 0;                       // those of them it cannot do without
  FormatReader read = nullptr;                   // import's reader; null for a format import does not read
};

// Every format, in the order the help lists them.
std::span<const Format> formats();

// The formats export writes, in the table's order.
std::vector<const Format*> export_formats();

// The formats import reads, in the table's order.
std::vector<const Format*> import_formats();

// The format called name; null when there is none.
const Format* find_format(std::string_view name);

// "cabrillo, adif or csv": the names of formats for a message.
std::string format_names(const std::vector<const Format*>& list, const base::Tr& tr = base::Tr::english());

// The format whose extension the file name ends in (".CBR" as ".cbr"); null for none.
const Format* format_of_file_name(std::string_view path);

// An output name with {format} and {ext} made the format's name and usual extension ("RK3A.{ext}" gives
// "RK3A.cbr"), or why it cannot be: a brace that is neither.
struct OutputName {
  std::string path;
  std::string error;
};
OutputName output_name(std::string_view pattern, const Format& format);

}  // namespace report
