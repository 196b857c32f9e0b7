// Placeholder until the duplicate check lands.
#include "logbook/dupe.h"

namespace logbook {
u8 check_f = 0;
i16 dupetime = 5;
i16 check(i16) { return 0; }
i16 timed(i16, i16) { return 0; }
}  // namespace logbook
