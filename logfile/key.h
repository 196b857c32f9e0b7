// The scramble key: its built-in value, the setting and the command-line value that replace it, and the
// rule that a key keeps every line of the file readable. Shared by the full-screen program and
// logbook-report, which take the key the same way.
#pragma once
#include <cstddef>
#include <string>

#include "logfile/codec.h"

namespace logfile {

// Eight letters: XOR with a digit or a blank gives neither a NUL, LF, CR, 0x1A nor a digit.
inline constexpr char kBuiltinKey[] = "RzKqWmPj";
static_assert(sizeof(kBuiltinKey) == 9);
inline constexpr char kKeyVariable[] = "LOGBOOK_KEY";  // environment setting that replaces the built-in key
inline constexpr std::size_t kKeyMax = 31;             // characters a key may have

// The key as it stands in the first eight bytes of a key buffer (at least eight bytes long).
Key key_of(const char* buffer);

// The column (0 to 7) in which a key breaks a line of the file: a digit (or, in column 3, the blank)
// turned into NUL, LF, CR or 0x1A, which would cut or split the line, or a digit of column 0 left a digit,
// which makes the loader take the line as plain although the other columns are scrambled. -1 when every
// line is safe. A key of eight zero bytes writes plain lines and is safe.
int key_fault(const Key& key);

struct KeyChoice {
  Key key;            // the key to use; the built-in one when error is set
  char buffer[32]{};  // the program's key buffer as it then stands (the value copied with its NUL over the
                      // built-in key)
  std::string error;  // empty when the key can be used; else a message for standard error that never
                      // shows the key
};

// The built-in key, replaced by `setting` (LOGBOOK_KEY; null or empty: unset), replaced by `arg` (the
// command-line key; null: none), each copied with its NUL over the start of the key buffer, so that a key
// shorter than eight characters leaves its NUL (that column plain) and the later bytes of the key before
// it; a setting under an `arg` of kScrambled characters or more is not in force and not read. Refused when
// a value in force is longer than kKeyMax characters or the key breaks a line (key_fault); the
// message blames the value that supplied the faulty column. `program` names the command in the message
// ("logbook", "logbook-report"), `arg_source` says how the command takes `arg`.
KeyChoice choose_key(const char* setting, const char* arg, const char* program,
                     const char* arg_source = "given as the first argument");

}  // namespace logfile
