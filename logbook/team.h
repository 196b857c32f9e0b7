// The team members' personal data and the form that edits it.
#pragma once
#include <array>

#include "logbook/log.h"

namespace logbook {

struct member_rec {
  char full_name[80];
  char birth_date[15];
  char qth[50];
  char rank[10];
  char callsign[11];
};
static_assert(sizeof(member_rec) == 166);

// The members' records of the run: g_team.
struct Team {
  std::array<member_rec*, 3> members{};  // `q1`, `q2`, `q3`: members 1 to 3, 166 bytes each
};
extern Team g_team;

i16 teamed(member_rec* record);

}  // namespace logbook
