#include "report/value_checks.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"

namespace report {

CLI::Validator one_of(std::vector<std::string> values) {
  std::string listed;
  for (const std::string& v : values) listed += (listed.empty() ? "" : ",") + v;
  return CLI::Validator(
      [values, listed](std::string& value) {
        if (std::find(values.begin(), values.end(), value) != values.end()) return std::string();
        return base::format(_("%s not in {%s}"), base::shown_name(value).c_str(), listed.c_str());
      },
      "{" + listed + "}");
}

CLI::Validator whole_number_within(int lo, int hi) {
  return CLI::Validator(
      [lo, hi](std::string& value) {
        int n = 0;
        if (CLI::detail::lexical_cast(value, n) && n >= lo && n <= hi) return std::string();
        return base::format(_("Value %s not in range %d to %d"), base::shown_name(value).c_str(), lo, hi);
      },
      base::format(_("INT in [%d - %d]"), lo, hi));
}

}  // namespace report
