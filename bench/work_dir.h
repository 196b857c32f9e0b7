// A benchmark's working directory: a fresh one under /tmp, entered while the benchmark runs and removed with
// everything in it when the benchmark ends.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

class WorkDir {
 public:
  explicit WorkDir(const std::string& name) {
    std::string tmpl = "/tmp/" + name + ".XXXXXX";
    if (mkdtemp(tmpl.data()) == nullptr) return;
    std::error_code ec;
    old_ = std::filesystem::current_path(ec);
    std::filesystem::current_path(tmpl, ec);
    if (!ec) path_ = tmpl;
  }
  ~WorkDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
  bool ok() const { return !path_.empty(); }  // false when it could not be made or entered

 private:
  std::filesystem::path old_;
  std::string path_;
};

}  // namespace bench
