// The judge's results as one set: a directory of their own (--out), built whole in a staging directory beside
// it and swapped in with one atomic step, so that whoever reads the results, and whatever stops a run, finds
// the old complete set or the new one, never a mix.
//
// The results directory is the judge's alone: when it exists it must hold nothing but what the judge writes
// there (results.txt, results.csv, results.html and ubn/ with its .txt files), else the run is refused and
// nothing is touched. That is what keeps a user's own files safe from the swap: `--out .` in a directory of
// reports is refused, never moved aside.
#pragma once
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report::judge {

// What a test may change of how a set is put in place.
struct SwapOptions {
  bool exchange = true;  // false: as on a file system without RENAME_EXCHANGE, two renames
  // Called with the name of each step that changes what stands in the parent directory ("exchange",
  // "rename old", "rename new", "remove old"), before it is taken.
  std::function<void(std::string_view step)> before_step;
};

class ResultsSet {
 public:
  // Checks the results directory `out`, removes this user's staging leftovers of it that are older than a
  // minute (putting back an old set that a stopped run had moved aside), and makes the staging directory.
  // Returns "" or a message naming the path and the fault; `set` is then unusable.
  static std::string begin(const std::string& out, ResultsSet& set, SwapOptions options = {});

  ResultsSet() = default;
  ResultsSet(const ResultsSet&) = delete;
  ResultsSet& operator=(const ResultsSet&) = delete;
  ~ResultsSet();  // removes the staging directory unless the set was put in place

  // Makes a directory `name` in the set (one level: "ubn").
  std::string make_directory(const std::string& name);

  // A new file `name` ("results.txt", "ubn/RA1A.txt") with these bytes, created once and written through that
  // descriptor. Returns "" or the reason.
  std::string write(const std::string& name, std::string_view bytes);

  // Flushes the set to disk and puts it in the place of the old one, which is then removed. Returns "" or a
  // message naming the path; on failure the old set stands as it was.
  std::string commit();

  const std::string& path() const { return target_; }  // the results directory

  // After commit: where the old set was left, whole, because it came to hold a file the judge did not write
  // while the run was building (the user's, added meanwhile); "" when it was removed.
  const std::string& kept_aside() const { return kept_aside_; }

 private:
  int directory_fd(const std::string& name) const;
  // The old set's name in parent_: name_, or the set the judge's link names.
  std::string old_name() const;
  // The link swap: the new set renamed to a set name, a link to it put in the results' place. Sets old to
  // the name the old set has then ("" when no link could be made: the caller renames twice). Returns 0 or
  // the errno of a step that failed (the old set then stands as it was).
  int link_in(std::string& old);
  std::string failed(const std::string& what, int error) const;
  void discard();

  std::string target_;      // the results directory, as given (a symbolic link: the directory it names)
  std::string parent_;      // the directory that holds it
  std::string name_;        // its name in parent_
  std::string staging_;     // the staging directory's name in parent_
  std::string linked_set_;  // when the results directory is the judge's link: the set it names
  int parent_fd_ = -1;
  int staging_fd_ = -1;
  std::vector<std::pair<std::string, int>> subdirs_;
  bool had_old_ = false;
  std::string kept_aside_;
  struct stat_values {
    mode_t dir_mode = 0;
    std::optional<mode_t> file_mode;  // the old results.txt's, when the new files are created otherwise
    uid_t uid = 0;
    gid_t gid = 0;
    bool chown = false;  // root replacing another user's set: the new one keeps the owner
  } keep_;
  bool default_checked_ = false;
  SwapOptions options_;
};

// The names a results directory may hold.
bool is_result_name(std::string_view name);

}  // namespace report::judge
