// The team members' personal data and the form that edits it.
#pragma once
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

extern member_rec *q1, *q2, *q3;

i16 teamed(member_rec* record);

}  // namespace logbook
