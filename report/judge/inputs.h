// What the judge is given: the report files named on the command line (a directory stands for every *.log
// in it, in upper or lower case), each read with the key into a team, and the check that no team sent two
// reports.
#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "logfile/codec.h"
#include "report/judge/publication.h"
#include "report/judge/types.h"
#include "report/report_file.h"

namespace report::judge {

struct ReportPaths {
  std::vector<std::string> files;     // in the order given, a directory's files by name; each file once
  std::vector<std::string> problems;  // a line for standard error per argument that gave no file, and per
                                      // *.log of a directory that is no file (a FIFO, a dangling link, ...)
  std::vector<std::string> skipped;   // those *.log entries
  // The name each file is published under, by its path: a directory's file by its name in the directory,
  // a file given by itself as given; so that no published file carries the directory's path.
  std::map<std::string, std::string> published_names;
};

ReportPaths report_paths(const std::vector<std::string>& args);

// The team a report file stands for, its call sign with letters in upper case. A file that cannot be
// decoded is not checked; its call sign is then the entry's when the file holds one, else the first four
// characters of its file name. A readable report whose entry holds no call sign is judged under its file
// name when that is a call sign (three or four letters and digits, both among them), with a note in *note;
// otherwise it is not checked.
Team team_of(const ReportFile& file, base::Phrase* note = nullptr);

struct ReadTeams {
  std::vector<Team> teams;
  std::vector<base::Phrase> notes;  // parallel to teams: empty or the note team_of gave
};

// Reads every file, each with its own key in `keys` (by file name without the directory), else with `key`;
// progress(done) after each.
ReadTeams read_teams(const std::vector<std::string>& files, const logfile::Key& key,
                     const std::map<std::string, logfile::Key>& keys,
                     const std::function<void(std::size_t done)>& progress);

// Reads every file with the one key, the notes left out.
std::vector<Team> read_teams(const std::vector<std::string>& files, const logfile::Key& key,
                             const std::function<void(std::size_t done)>& progress);

// The file name that `keys` knows a report by: the path's last part.
std::string key_name(const std::string& path);

// A line per call sign that more than one report stands for, naming every such file; empty when none.
// Call signs compare without case, as the judge matches them.
std::vector<std::string> same_team_reports(const std::vector<Team>& teams);

// Keeps, of the reports of one call sign, the one last modified (equal times: the one given last) and takes
// the others out of `read`, each listed as "replaced by FILE". A report that cannot be read never replaces
// one that can: where any of them reads, the newest of those that read is kept.
std::vector<NotJudged> keep_newest(ReadTeams& read);

}  // namespace report::judge
