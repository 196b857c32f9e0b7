// Placeholder until the toolkit lands.
#include "myio1/cells.h"

namespace myio1 {
u8 maxx = 80, maxy = 25;
std::array<u16, 10> keybuf{};
void put_ch(u8, u8, u8, u8) {}
void put_str(u8, u8, const char*, u8) {}
void fill_win(u8, u8, u8, u8, u8, u8) {}
void mark(u8, u8, u8, u8) {}
void shadow(u8, u8, u8, u8) {}
void textbar(u8, u8, u8, u8, u8, u8) {}
void cur_on() {}
void cur_off() {}
u8 lastch(const char*) { return 0; }
void lefts(char*) {}
void strcut(int, const char*, char*, char*) {}
i16 myungetch(u16) { return 0; }
u16 mybioskey() { return 0; }
i16 message(u8, u8, const char*) { return 0; }
void reset_toolkit() {}
}  // namespace myio1
