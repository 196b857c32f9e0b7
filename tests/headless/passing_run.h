// The run's globals as start-up leaves them, for tests and benchmarks that drive the log editor without the
// menus: the run's data allocated afresh, an entry and a member 1 that pass the entry check (call sign
// UA1A, 100 points, position 5), and the built-in scramble key.
#pragma once
#include <cstring>
#include <string>

#include "logbook/entry.h"
#include "logbook/log.h"
#include "logbook/startup.h"
#include "logbook/team.h"

namespace edtest {

// False, with *error, when the run's data cannot be allocated or the key cannot be taken.
inline bool start_passing_run(std::string* error) {
  using namespace logbook;
  reset_run_state();
  if (!allocate_run_data()) {
    *error = "the run's data cannot be allocated";
    return false;
  }
  set_initial_entry();
  std::memcpy(g_entry.call + kCallValue, "UA1A", 4);
  std::memcpy(g_entry.points + kRezultValue, "100", 3);
  std::memcpy(g_entry.position + kPositionValue, "5", 1);
  std::strcpy(g_team.members[0]->full_name, "Ivanov Ivan");
  std::strcpy(g_team.members[0]->birth_date, "01.02.1990");
  return choose_key(nullptr, error);
}

}  // namespace edtest
