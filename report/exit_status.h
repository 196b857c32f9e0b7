// The exit statuses of logbook-report, the same for every subcommand, and the rule that over several files
// the worst one wins.
#pragma once
#include <algorithm>

namespace report {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFindings = 1;  // check: a report holds an error
inline constexpr int kExitTrouble = 2;   // a usage error, a file that cannot be read or decoded, an output
                                         // that cannot be written

inline int worst(int a, int b) {
  return std::max(a, b);
}

}  // namespace report
