// Placeholder until block marking lands.
#include "logbook/block.h"

namespace logbook {
std::array<u8, kMaxLines * 5> mask{};
u8 flag = 0, x1 = 0, x2 = 0;
i16 y1 = 0, y2 = 0;
void init() {}
void ms() {}
void moveup() {}
void movedown() {}
}  // namespace logbook
