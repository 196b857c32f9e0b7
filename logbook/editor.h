// The log editor: the input row, the earlier lines above it, and the help window.
#pragma once
#include "logbook/log.h"

namespace logbook {

i16 edit();
void printlog(i16 n);
void printcur(i16 n);
void help();

}  // namespace logbook
