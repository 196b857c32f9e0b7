// The --keys file: a team's own scramble key per report file, as lines "FILE-NAME KEY" (the report's file
// name without its directory, blanks, then the key up to the line's end, the blanks around it dropped);
// empty lines and lines whose first character other than blanks is # are passed over. The config file's
// quoting rule holds (report/config_text.h): a backslash before a blank keeps that blank, in a name
// ("RK3A\ club.log") or at either end of a key. A key is taken by the rules of --key and never shown, not
// even in a message. A message names the file and the line, without the program's name.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "logfile/codec.h"

namespace report::judge {

struct KeysFile {
  std::map<std::string, logfile::Key> keys;  // by file name
  std::string error;                         // empty when the whole file was taken
};

// The keys in text, the bytes of the file at path (named in the messages).
KeysFile parse_keys(std::string_view text, const std::string& path);

// Reads and parses the file at path.
KeysFile read_keys_file(const std::string& path);

}  // namespace report::judge
