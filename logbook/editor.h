// The log editor: opens on the log, enters it line by line, and acts on the editor's keys.
#pragma once
#include "logbook/log.h"

namespace logbook {

// The log editor on the current log (Enter on Отчет): 0 when it was left, Left's key code when it did not
// open (the entry check fails, the call sign is NONE, or there is no log), -1 when the screen could not be
// saved.
i16 edit();

}  // namespace logbook
