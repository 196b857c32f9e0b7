// A file name as it may be shown: on a terminal, in a log message or in a results file. Names are bytes
// chosen by whoever made the file, so a name could carry an escape sequence that retitles or clears a
// terminal, a line end that forges a line of output, or bytes that are no UTF-8 at all.
#pragma once
#include <string>
#include <string_view>

namespace base {

// The name with every control character (C0, DEL, and the C1 range U+0080-U+009F) and every byte that is
// not part of a well-formed UTF-8 sequence written as \xNN (two lower-case hex digits), one per byte; all
// else, well-formed UTF-8 included, as it is. "RK3A\x1b]0;x\x07.log" shows as RK3A\x1b]0;x\x07.log.
std::string shown_name(std::string_view name);

}  // namespace base
