// The text cursor's shape and the string routines for blank handling.
#pragma once
#include "console/types.h"

namespace myio1 {
using con::u8;

void cur_on();
void cur_off();
u8 lastch(const char* text);
void lefts(char* text);
void strcut(int n, const char* src, char* rest, char* head);

}  // namespace myio1
