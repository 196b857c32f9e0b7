// What the judge is given: the report files named on the command line (a directory stands for every *.log
// in it, in upper or lower case), each read with the key into a team, and the check that no team sent two
// reports.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "logfile/codec.h"
#include "report/judge/types.h"
#include "report/report_file.h"

namespace report::judge {

struct ReportPaths {
  std::vector<std::string> files;     // in the order given, a directory's files by name; each file once
  std::vector<std::string> problems;  // a line for standard error per argument that gave no file
};

ReportPaths report_paths(const std::vector<std::string>& args);

// The team a report file stands for. A file that cannot be decoded, or whose entry holds no call sign, is
// not checked; its call sign is then the entry's when the file holds one, else the first four characters
// of the file's name (letters in upper case).
Team team_of(const ReportFile& file);

// Reads every file with the key; progress(done) after each.
std::vector<Team> read_teams(const std::vector<std::string>& files, const logfile::Key& key,
                             const std::function<void(std::size_t done)>& progress);

// A line per call sign that more than one report stands for, naming every such file; empty when none.
// Call signs compare without case, as the judge matches them.
std::vector<std::string> same_team_reports(const std::vector<Team>& teams);

}  // namespace report::judge
