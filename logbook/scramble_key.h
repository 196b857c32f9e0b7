// The run's scramble key: the key rules of the log file (logfile/key.h) applied to the program's key
// buffer `pwd`, from LOGBOOK_KEY and the first command-line argument.
#pragma once
#include <string>

#include "logfile/key.h"

namespace logbook {

using logfile::kBuiltinKey;
using logfile::kKeyMax;
using logfile::kKeyVariable;

// Sets pwd for the run: the built-in key, replaced by LOGBOOK_KEY from the environment when set, replaced by
// the first command-line argument (arg, may be null) when given. Returns false and sets *error (a message for
// standard error that never shows the key) when the key is longer than 31 characters or cannot scramble
// every line safely; pwd then holds the built-in key.
bool choose_key(const char* arg, std::string* error);

// The key as pwd holds it now.
logfile::Key run_key();

}  // namespace logbook
