#include "logfile/report_form.h"

#include <algorithm>

namespace logfile {

bool holds_a_report(std::string_view file_bytes, const Decoded& decoded) {
  if (file_bytes.empty()) return false;
  if (decoded.entries == 0)
    return file_bytes.substr(0, decoded.record_bytes).find('\0') != std::string_view::npos;
  const Report& r = decoded.report;
  const std::string_view entries[] = {r.call, r.rezult, r.position};
  const std::string_view labels[] = {kCallLabel, kRezultLabel, kPositionLabel};
  for (int i = 0; i < std::min(decoded.entries, 3); ++i)
    if (entries[i].substr(0, labels[i].size()) == labels[i]) return true;
  return false;
}

}  // namespace logfile
