// The log file's name: the first four characters of the team call sign with ".log", always a plain name in
// the current directory, and the name a file was actually loaded under.
#pragma once
#include <string>

namespace logbook {

// The name for the call sign string `call` (value from index 16; the buffer holds at least 20 bytes): the
// four characters without their trailing blanks (a call sign of blanks only keeps them), then ".log". A
// character that is not an ASCII letter, a digit or a blank becomes "_", so that no value read from a file
// can make the name leave the current directory.
std::string log_name(const char* call);

// The name that earlier versions gave a short call sign, its blanks kept ("R3A .log"); empty when it is
// log_name's own.
std::string old_log_name(const char* call);

// The file to load for `name`: the name itself when it exists, otherwise a file of the current directory
// whose name differs from it only in the case of its letters (as a file copied from a DOS disk has:
// RK3A.LOG); empty when neither exists.
std::string find_log_file(const std::string& name);

// The file the last load read, for the saves after it: g_loaded.
struct LoadedFile {
  std::string name;    // the name built for the call sign of the last load
  std::string actual;  // the file that load read
};
extern LoadedFile g_loaded;

// The load of `name` read the file `actual`; the next saves of the same name go back to that file.
void remember_loaded(const std::string& name, const std::string& actual);
// The file a save of `name` writes: the one it was loaded from, or the name itself.
std::string save_name(const std::string& name);

}  // namespace logbook
