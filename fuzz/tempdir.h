// A private working directory for runs that write log files, and a way to empty it between runs.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace keyfuzz {

// Makes a fresh directory under /dev/shm when it is there (saves are flushed to disk, which costs nothing
// in memory), else under /tmp, and makes it the current directory. Returns its path, empty on failure.
inline std::string enter_temp_dir(const char* tag, bool prefer_memory = true) {
  struct stat st {};
  std::string base =
      (prefer_memory && stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) ? "/dev/shm" : "/tmp";
  std::string tmpl = base + "/" + tag + "-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr || chdir(buf.data()) != 0) return {};
  return buf.data();
}

// The names of the plain files in the current directory.
inline std::vector<std::string> list_dir() {
  std::vector<std::string> names;
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

inline void empty_dir() {
  for (const std::string& n : list_dir()) unlink(n.c_str());
}

// Makes the fresh directory current for the rest of the process and removes it at exit.
inline bool enter_temp_dir_for_process(const char* tag) {
  static std::string dir;
  dir = enter_temp_dir(tag);
  if (dir.empty()) return false;
  std::atexit([] {
    if (chdir(dir.c_str()) == 0) empty_dir();
    rmdir(dir.c_str());
  });
  return true;
}

}  // namespace keyfuzz
