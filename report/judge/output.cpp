#include "report/judge/output.h"

#include "base/shown_name.h"
#include "report/judge/csv.h"
#include "report/judge/html.h"
#include "report/judge/reverse_log.h"
#include "report/judge/text.h"
#include "report/judge/ubn.h"

namespace report::judge {

std::string write_results(const std::string& dir, const std::vector<Team>& teams, const Results& results,
                          const Options& options, const Publication& pub,
                          const std::function<void(std::size_t done)>& progress, SwapOptions swap,
                          std::string* kept_aside) {
  ResultsSet set;
  if (std::string why = ResultsSet::begin(dir, set, std::move(swap)); !why.empty()) return why;
  auto failed = [&](const std::string& name, const std::string& why) {
    return base::shown_name(set.path() + "/" + name) + ": " + why;
  };
  if (std::string why = set.make_directory("ubn"); !why.empty()) return why;
  const UbnIndex index = ubn_index(teams, results);
  for (std::size_t t = 0; t < teams.size(); ++t) {
    std::string name = "ubn/" + ubn_file_name(teams[t].call);
    if (std::string why = set.write(name, ubn_text(teams, results, static_cast<int>(t), options, index, pub));
        !why.empty())
      return failed(name, why);
    if (progress) progress(t + 1);
  }
  const std::pair<std::string, std::string> files[] = {
      {std::string("ubn/") + kReverseLogFile, reverse_logs_text(teams, results, pub.language)},
      {"results.txt", results_text(teams, results, options, pub)},
      {"results.csv", results_csv(teams, results, pub)},
      {"results.html", results_html(teams, results, options, pub)},
  };
  for (const auto& [name, bytes] : files)
    if (std::string why = set.write(name, bytes); !why.empty()) return failed(name, why);
  if (std::string why = set.commit(); !why.empty()) return why;
  if (!set.kept_aside().empty() && kept_aside) *kept_aside = set.kept_aside();
  return {};
}

}  // namespace report::judge
