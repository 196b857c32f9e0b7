// The words of a usage error that CLI11 found while parsing, in the locale's language. CLI11 words its
// errors in English; each kind (by the exception's type) is worded again here from what the parsed
// command line holds: the option, its values, the arguments left over. A kind this cannot word, or an
// error it cannot find again in the parse, keeps CLI11's words. Control characters of the command line
// are escaped (\x1b), so that an argument cannot drive the terminal.
#pragma once
#include <string>
#include <vector>

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace base {
class Tr;
}

namespace report {

// `args` are the words of the command line after the program's name.
std::string usage_error_text(const CLI::App& program, const CLI::ParseError& error,
                             const std::vector<std::string>& args);

// The error as it would be worded in `tr`'s language, or "" when it is no kind worded here or what it
// names is not found in the parse.
std::string usage_error_in(const CLI::App& program, const CLI::ParseError& error,
                           const std::vector<std::string>& args, const base::Tr& tr);

}  // namespace report
