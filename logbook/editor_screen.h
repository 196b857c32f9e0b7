// The log editor's screen: the frames and the column header, the earlier lines and the input row.
#pragma once
#include "logbook/log.h"

namespace logbook {

inline constexpr int kInputRow = 23;  // the current line's row; the earlier lines stand above it

void draw_editor();  // the editor's screen around the log area, the input row blank
void printlog(i16 n);
void printcur(i16 n);

}  // namespace logbook
