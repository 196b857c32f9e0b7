// Placeholder until the participant form lands.
#include "logbook/team.h"

namespace logbook {
member_rec *q1 = nullptr, *q2 = nullptr, *q3 = nullptr;
i16 teamed(member_rec*) { return 0; }
}  // namespace logbook
