#include "logbook/logname.h"

#include <sys/stat.h>

#include <algorithm>

#include "base/ascii.h"
#include "logbook/dir_names.h"

namespace logbook {

LoadedFile g_loaded;

namespace {

bool plain_ascii_safe(unsigned char ch) {
  return con::is_letter(ch) || con::is_digit(ch) || ch == ' ';
}

char lower(char ch) {
  return con::is_upper(ch) ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool same_but_case(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size(); ++i)
    if (b[i] == '\0' || lower(a[i]) != lower(b[i])) return false;
  return b[i] == '\0';
}

bool is_file(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// The four characters of the call sign as they stand in a file name.
std::string name_chars(const char* call) {
  std::string name(4, '_');
  for (int i = 0; i < 4; ++i) {
    auto ch = static_cast<unsigned char>(call[16 + i]);
    if (plain_ascii_safe(ch)) name[i] = static_cast<char>(ch);
  }
  return name;
}
}  // namespace

std::string log_name(const char* call) {
  std::string name = name_chars(call);
  std::size_t end = name.find_last_not_of(' ');
  if (end != std::string::npos) name.resize(end + 1);
  return name + ".log";
}

std::string old_log_name(const char* call) {
  std::string old = name_chars(call) + ".log";
  return old == log_name(call) ? std::string() : old;
}

std::string find_log_file(const std::string& name) {
  struct stat st;
  if (::stat(name.c_str(), &st) == 0) return name;
  std::string found;
  NamesHere names;
  for (std::string_view n; !(n = names.next()).empty();) {
    // Of several such files the first in byte order, so that the choice does not depend on the directory.
    if (same_but_case(name, n.data()) && is_file(n.data()) && (found.empty() || found > n)) found = n;
  }
  return found;
}

void remember_loaded(const std::string& name, const std::string& actual) {
  g_loaded.name = name;
  g_loaded.actual = actual;
}

std::string save_name(const std::string& name) {
  return (!g_loaded.name.empty() && name == g_loaded.name) ? g_loaded.actual : name;
}

}  // namespace logbook
