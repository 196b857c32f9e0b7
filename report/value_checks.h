// The checks of an option's value that logbook-report's options share, in place of CLI11's own so that
// their refusals are in the locale's language (in the C locale CLI11's words, byte for byte): one of a
// list, and a whole number within bounds. The value a refusal names is shown with its control characters
// escaped.
#pragma once
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace report {

// The value is one of `values`; --help shows them as {a,b,c}, which bash's completion offers.
CLI::Validator one_of(std::vector<std::string> values);

// The value is a whole number from lo to hi, written as CLI11 reads an int (decimal, or 0x hexadecimal).
CLI::Validator whole_number_within(int lo, int hi);

}  // namespace report
