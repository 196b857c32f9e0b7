// A private working directory for runs that write log files, and a way to empty it between runs.
#pragma once
#include <dirent.h>
#include <fcntl.h>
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

// A fresh directory for the whole process, removed at exit; the current directory stays as it was (a
// fuzzer's corpus and artifact paths may be relative to it). Returns the path, empty on failure.
inline std::string temp_dir_for_process(const char* tag) {
  static std::string dir;
  std::vector<char> start(4096);
  if (getcwd(start.data(), start.size()) == nullptr) return {};
  dir = enter_temp_dir(tag);
  if (dir.empty() || chdir(start.data()) != 0) return {};
  std::atexit([] {
    std::vector<char> here(4096);
    bool back = getcwd(here.data(), here.size()) != nullptr;
    if (chdir(dir.c_str()) == 0) empty_dir();
    if (back && chdir(here.data()) != 0) return;
    rmdir(dir.c_str());
  });
  return dir;
}

// Makes dir the current directory for one input, and the directory before current again afterwards.
class InDir {
 public:
  explicit InDir(const std::string& dir) : back_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (chdir(dir.c_str()) != 0) std::abort();
  }
  ~InDir() { leave(); }
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;
  // Back now, for a fault that is about to end the process (its report goes where it was asked to).
  void leave() {
    if (back_ < 0) return;
    if (fchdir(back_) != 0) std::abort();
    close(back_);
    back_ = -1;
  }

 private:
  int back_;
};

}  // namespace keyfuzz
