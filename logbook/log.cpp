// Placeholder until the log file lands.
#include "logbook/log.h"

namespace logbook {
log_line** tlog = nullptr;
i16 number = 0, point = 0, field = 0;
u8 cur = 0, saved = 0;
char pwd[32] = {};
bool choose_key(const char*, std::string*) { return true; }
i16 create() { return 0; }
i16 savelog() { return 0; }
i16 loadlog() { return -2; }
void allfree(i16) {}
i16 clear(char*) { return 0; }
}  // namespace logbook
