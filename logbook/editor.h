// The log editor: the input row, the earlier lines above it, and the help window.
#pragma once
#include "logbook/log.h"

namespace logbook {

i16 edit();
void printlog(i16 n);
void printcur(i16 n);
void help();

// The pieces of the editor that its files share.
inline constexpr int kInputRow = 23;  // the current line's row; the earlier lines stand above it
void draw_editor();                   // the editor's screen around the log area, the input row blank
bool genline(i16 n);                  // appends line n (= number) made from line n - 1; false: no memory
void renum(i16 n);                    // F6: the Sent column of line n + 1 from line n

}  // namespace logbook
