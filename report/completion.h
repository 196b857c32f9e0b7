// The bash completion of logbook-report, written from the program's own command line: its commands, each
// command's options, the values an option lists (export's formats from the formats table, show's, the
// judge's choices), report files (*.log) where a command takes them, directories where an option takes
// one, for export's -o the files of the format asked for, and for import the files of the formats it
// reads. `logbook-report help --completion bash` prints it; the build installs it as
// share/bash-completion/completions/logbook-report.
#pragma once
#include <string>

namespace CLI {
class App;
}

namespace report {

std::string bash_completion(const CLI::App& program);

}  // namespace report
