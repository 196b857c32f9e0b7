// What the results print beside the judging itself: the title and the date at their top, the report files
// that were not judged (a team's older report, replaced by its newer one), and a note on a team that was
// judged under the call sign of its file name; and the settings the run took from a config file.
#pragma once
#include <string>
#include <vector>

#include "base/phrase.h"
#include "report/language.h"

namespace report::judge {

struct NotJudged {
  std::string file;     // the path as given
  base::Phrase reason;  // "replaced by reports/RA1A.log"
};

struct Publication {
  std::string title;  // UTF-8 as given; empty: "Contest results"
  std::string date;   // UTF-8 as given; empty: none printed
  std::vector<NotJudged> not_judged;
  base::Phrase settings;  // "settings from ./logbook-report.ini: title, out" when the run read a config file
  std::vector<base::Phrase> notes;  // parallel to the teams judged (or empty): a note on the team, or ""
  bool bom = false;                 // results.csv begins with UTF-8's byte-order mark, for spreadsheets
  Language language;                // of results.txt, results.html and the UBN files (results.csv: English)

  std::string heading() const { return title.empty() ? std::string(language.tr("Contest results")) : title; }
  std::string note(std::size_t team) const {
    return team < notes.size() ? notes[team].in(language.tr) : std::string();
  }
};

}  // namespace report::judge
