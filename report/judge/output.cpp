#include "report/judge/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "report/judge/csv.h"
#include "report/judge/html.h"
#include "report/judge/text.h"
#include "report/judge/ubn.h"
#include "report/output_file.h"

namespace report::judge {

namespace {

namespace fs = std::filesystem;

std::string failed(const std::string& path, const std::string& why) {
  return path + ": " + why;
}

// A new empty directory in dir named from prefix, or "" with errno set.
std::string temporary_directory(const std::string& dir, const char* prefix) {
  std::string name = dir + "/" + prefix + "XXXXXX";
  return ::mkdtemp(name.data()) ? name : std::string();
}

mode_t new_directory_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0777 & ~mask;
}

void remove_tree(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

// Puts the directory fresh in the place of target, removing what stood there.
std::string replace_directory(const std::string& fresh, const std::string& target, const std::string& dir) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return failed(target, std::strerror(errno));
    if (::rename(fresh.c_str(), target.c_str()) != 0) return failed(target, std::strerror(errno));
    return {};
  }
  std::string old = temporary_directory(dir, ".ubn-old-");
  if (old.empty()) return failed(dir, std::strerror(errno));
  // Over the empty placeholder, so that the old one keeps a name of its own until the new one is in place.
  if (::rename(target.c_str(), old.c_str()) != 0) {
    std::string why = std::strerror(errno);
    ::rmdir(old.c_str());
    return failed(target, why);
  }
  if (::rename(fresh.c_str(), target.c_str()) != 0) {
    std::string why = std::strerror(errno);
    ::rename(old.c_str(), target.c_str());
    return failed(target, why);
  }
  remove_tree(old);
  return {};
}

}  // namespace

std::string write_results(const std::string& dir, const std::vector<Team>& teams, const Results& results,
                          const Options& options, const std::function<void(std::size_t done)>& progress) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return failed(dir, ec.message());
  if (!fs::is_directory(dir, ec)) return failed(dir, "not a directory");

  std::string ubn = temporary_directory(dir, ".ubn-");
  if (ubn.empty()) return failed(dir, std::strerror(errno));
  for (std::size_t t = 0; t < teams.size(); ++t) {
    std::string path = ubn + "/" + ubn_file_name(teams[t].call);
    std::string why =
        write_file_replacing(path, ubn_text(teams, results, static_cast<int>(t), options), false);
    if (!why.empty()) {
      remove_tree(ubn);
      return failed(dir + "/ubn/" + ubn_file_name(teams[t].call), why);
    }
    if (progress) progress(t + 1);
  }
  // mkdtemp makes the directory for its owner alone; ubn/ gets the mode a new directory gets. Its files
  // reach the disk together, before it takes the place of the old one.
  std::string why =
      ::chmod(ubn.c_str(), new_directory_mode()) == 0 ? flush_file_system(ubn) : std::strerror(errno);
  if (!why.empty()) {
    remove_tree(ubn);
    return failed(dir + "/ubn", why);
  }

  const std::pair<const char*, std::string> files[] = {
      {"results.txt", results_text(teams, results, options)},
      {"results.csv", results_csv(teams, results)},
      {"results.html", results_html(teams, results, options)},
  };
  for (const auto& [name, bytes] : files) {
    std::string path = dir + "/" + name;
    why = write_file_replacing(path, bytes);
    if (!why.empty()) {
      remove_tree(ubn);
      return failed(path, why);
    }
  }
  why = replace_directory(ubn, dir + "/ubn", dir);
  if (!why.empty()) {
    remove_tree(ubn);
    return why;
  }
  why = flush_file_system(dir);  // the new ubn/ in its place
  return why.empty() ? why : failed(dir, why);
}

}  // namespace report::judge
