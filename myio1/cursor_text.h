// The text cursor's shape and the string routines for blank handling.
#pragma once
#include <cstddef>

#include "console/types.h"

namespace myio1 {
using con::u8;

void cur_on();
void cur_off();
u8 lastch(const char* text);
// Whether two texts, each read up to its NUL but at most its size, are the same but for their trailing
// blanks (and control characters, as lastch counts them): a field ended without a change of text.
bool same_text(const char* a, std::size_t a_size, const char* b, std::size_t b_size);
void lefts(char* text);
void strcut(int n, const char* src, char* rest, char* head);

}  // namespace myio1
