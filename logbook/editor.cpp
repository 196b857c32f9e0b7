// Placeholder until the log editor lands.
#include "logbook/editor.h"

namespace logbook {
i16 edit() { return 0; }
void printlog(i16) {}
void printcur(i16) {}
void help() {}
}  // namespace logbook
