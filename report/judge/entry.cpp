#include "report/judge/entry.h"

#include "report/cp866_text.h"

namespace report::judge {

std::string member_list(const logfile::Report& report) {
  std::string out;
  for (const logfile::Member& m : report.members) {
    std::string_view name = record_field(m.full_name);
    if (!name.empty()) out += (out.empty() ? "" : "; ") + cp866_to_utf8(name);
  }
  return out;
}

}  // namespace report::judge
