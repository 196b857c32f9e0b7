// The key that scrambles the number and time columns (the first eight bytes) of every line in the log file:
// its built-in value, the setting and the command-line argument that replace it, and the check that a key
// keeps every line of the file readable.
#pragma once
#include <cstddef>

namespace logbook {

// Eight letters: XOR with a digit or a blank gives neither a NUL, LF, CR, 0x1A nor a digit.
inline constexpr char kBuiltinKey[] = "RzKqWmPj";
static_assert(sizeof(kBuiltinKey) == 9);
inline constexpr char kKeyVariable[] = "LOGBOOK_KEY";  // environment setting that replaces the built-in key
inline constexpr std::size_t kKeyMax = 31;             // characters the key buffer holds before its NUL

// The column (0 to 7) in which a key, taken as its first eight bytes, breaks a line of the file: a digit
// (or, in column 3, the blank) turned into NUL, LF, CR or 0x1A, which would cut or split the line, or a
// digit of column 0 left a digit, which makes the loader take the line as plain although the other columns
// are scrambled. -1 when every line is safe. A key of eight zero bytes writes plain lines and is safe.
int key_fault(const char* key);

}  // namespace logbook
