// Decimal numbers in the fixed-width columns of a log line.
#pragma once

namespace logbook {

// The number at the start of the first n characters of s (or up to its terminator), read as the program
// reads every number (logfile::entry_number): leading blanks, an optional sign, then the digits up to the
// first other character (none gives 0), in 16 bits, which the columns' four digits at most never exceed.
long read_num(const char* s, int n);

// Writes v modulo 1000 as three digits with leading zeros (999 is followed by 000), no terminator.
void put3(char* s, long v);

}  // namespace logbook
