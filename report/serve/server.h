// The log robot's HTTP server: the team's page and upload, the judges' pages, the published results, and
// one line on standard error per request. It runs until SIGTERM or SIGINT, then ends within two seconds.
#pragma once
#include <ctime>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "logfile/codec.h"
#include "report/check.h"

namespace report::serve {

inline constexpr std::size_t kMaxReportBytes = 64 * 1024;  // the largest report file taken
inline constexpr std::size_t kMaxFormOverhead = 8 * 1024;  // the multipart framing around it

inline constexpr char kDefaultTitle[] = "Contest log robot";  // each page gives it in its own language

struct Settings {
  std::string data;  // the data directory
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port (the one taken is named on standard error)
  std::string title = kDefaultTitle;
  bool title_given = false;                      // --title given: the judge's title too
  std::string date;                              // --date: the judge's date under the title; empty: none
  std::optional<std::time_t> deadline;           // uploads from this instant on are refused
  std::optional<std::string> password;           // the judges'; none: their pages are refused
  std::optional<std::string> key;                // --key as given, for the judge
  std::string keys_file;                         // --keys as given, for the judge; empty: none
  logfile::Key contest_key;                      // the key uploads are read with
  std::map<std::string, logfile::Key> own_keys;  // a team's own key by file name (CALL.log), from --keys
  CheckOptions check{.dupe_window = kDefaultDupeWindow, .tr = &base::Tr::english()};  // tr: per page
  std::string lang = "en";      // the pages' language when the browser asks for neither ru nor en (--lang)
  int uploads_per_minute = 10;  // from one address; 0 for no limit
  int connections_per_address = 64;  // open at once from one address
};

// Serves until a signal ends it; returns the exit status. err gets the request log and the reasons.
int serve(const Settings& settings, std::ostream& err);

}  // namespace report::serve
