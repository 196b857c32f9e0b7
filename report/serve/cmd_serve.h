// logbook-report serve --data DIR ...: the contest's log robot, a web server where teams upload their
// report and see check's findings at once, and judges collect every submission and publish the results.
#pragma once
#include <ctime>
#include <optional>
#include <string>

#include "report/command.h"

namespace report {

Command add_serve(CLI::App& parent);

namespace serve {

// "2026-12-25T18:00Z" as seconds since the epoch; nullopt when it is not such a time.
std::optional<std::time_t> parse_deadline(const std::string& text);

struct Listen {
  std::string host;
  int port = 0;
};
// "HOST:PORT" or "[IPV6]:PORT", PORT 0 to 65535; nullopt when malformed.
std::optional<Listen> parse_listen(const std::string& text);

}  // namespace serve

}  // namespace report
