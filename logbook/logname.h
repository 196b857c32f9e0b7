// The log file's name (logfile/log_name.h), the file a load finds for it, and the name a file was actually
// loaded under.
#pragma once
#include <string>

#include "logfile/log_name.h"

namespace logbook {

// The name for a call sign string, and the name earlier versions gave it: one rule, in logfile/.
using logfile::log_name;
using logfile::old_log_name;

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
