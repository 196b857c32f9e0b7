// The run's scramble key: the key rules of the log file (logfile/key.h) applied to the program's key
// buffer, from LOGBOOK_KEY and the first command-line argument.
#pragma once
#include <string>

#include "logfile/key.h"

namespace logbook {

using logfile::kBuiltinKey;
using logfile::kKeyMax;
using logfile::kKeyVariable;

// The key buffer of the run: g_key.
struct KeyBuffer {
  // `pwd`: the scramble key, eight characters, then zero bytes; the built-in key until a key is chosen.
  char pwd[32] = {kBuiltinKey[0], kBuiltinKey[1], kBuiltinKey[2], kBuiltinKey[3],
                  kBuiltinKey[4], kBuiltinKey[5], kBuiltinKey[6], kBuiltinKey[7]};
};
extern KeyBuffer g_key;

// Sets g_key for the run: the built-in key, replaced by LOGBOOK_KEY from the environment when set, replaced
// by the first command-line argument (arg, may be null) when given. Returns false and sets *error (a message
// for standard error that never shows the key) when the key is longer than 31 characters or cannot scramble
// every line safely; g_key then holds the built-in key.
bool choose_key(const char* arg, std::string* error);

// The key as g_key holds it now.
logfile::Key run_key();

}  // namespace logbook
