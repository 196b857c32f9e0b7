// The text of logbook-report's config file, and the one quoting rule it shares with the judge's keys file.
//
// The file is lines. A line whose first character other than blanks is ; or # is a comment, and nothing
// else is: a ; or # later in a line is part of it. An empty line is passed over. [NAME] starts the section
// of the command NAME; each section may stand once. Every other line is NAME = VALUE: the name is what
// stands before the first =, the value everything after it, both without the blanks at their ends, the
// value otherwise taken whole (quotes, ; and # kept, as the command line keeps them).
//
// The quoting rule: a backslash before a blank (or a tab) stands for that blank, which is then kept,
// also at either end of a value; every other backslash is taken as it stands. So "key = \ wErTyUi" gives
// the key " wErTyUi", and in a keys file "RK3A\ club.log 73" names the file "RK3A club.log".
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

struct ConfigEntry {
  std::string section;  // as written between [ and ]
  std::string name;
  std::string value;  // after the quoting rule
  int line = 0;       // 1 for the first
};

struct ConfigText {
  std::vector<ConfigEntry> entries;  // in the order of the file
  std::string error;                 // "line 4: ..." when the text cannot be taken; entries then empty
};

// The entries of a config file's text. A NAME = VALUE line before the first section has an empty section.
ConfigText parse_config_text(std::string_view text);

// text by the quoting rule: blanks at both ends dropped, unless written \ ; each \ before a blank dropped.
std::string quoted_value(std::string_view text);

// The value of a switch (bom, force, ...) as the file writes it: true, yes, on or 1 for true, false, no,
// off or 0 for false, in any case; nullopt for anything else, an empty value too.
std::optional<bool> switch_value(std::string_view value);

// Where the first word of text ends: at its first blank that no backslash stands before (text.size()
// when there is none). The word itself is then taken with quoted_value.
std::size_t word_end(std::string_view text);

}  // namespace report
