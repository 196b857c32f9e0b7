// logbook-report check FILE...: every finding as FILE:LINE: error|warning: message, then a summary line
// per file; exit status 0 without errors, 1 with one, 2 when a file cannot be decoded.
#pragma once
#include <string>
#include <vector>

#include "report/check.h"
#include "report/command.h"

namespace report {

Command add_check(CLI::App& parent);

// The findings of one file as check prints them, then its summary line:
// "PATH: 2 errors, 1 warning; 12 lines, 11 contacts", in tr's language.
std::string format_findings(const std::string& path, const std::vector<Finding>& findings, std::size_t lines,
                            std::size_t contacts, const base::Tr& tr = base::Tr::locale());

}  // namespace report
