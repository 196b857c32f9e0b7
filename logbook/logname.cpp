#include "logbook/logname.h"

#include <sys/stat.h>

#include <algorithm>

#include "base/ascii.h"
#include "logbook/dir_names.h"

namespace logbook {

LoadedFile g_loaded;

namespace {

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

}  // namespace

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
