// The log file's name: the first four characters of the team call sign with ".log", always a plain name
// in the current directory. The full-screen program saves under it and logbook-report's import writes it.
#pragma once
#include <string>

namespace logfile {

// The name for the call sign string `call` (value from index 16; the buffer holds at least 20 bytes): the
// four characters up to a NUL, without their trailing blanks (a call sign of blanks only keeps them),
// then ".log". A character that is not an ASCII letter, a digit or a blank becomes "_", so that no value
// read from a file can make the name leave the current directory.
std::string log_name(const char* call);

// The name that earlier versions gave a short call sign, its blanks kept ("R3A .log"); empty when it is
// log_name's own.
std::string old_log_name(const char* call);

}  // namespace logfile
