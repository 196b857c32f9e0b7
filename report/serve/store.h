// What the log robot keeps under its data directory: the database of submissions (SQLite in WAL mode,
// one row per upload, with the file's bytes), every file stored once under files/ by its SHA-256, and
// current/CALL.log, each team's file that counts. A submission is on disk, in its committed row, before add
// returns; files/ and current/ follow the database and are put right again when the robot starts.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;

namespace report::serve {

struct Submission {
  std::int64_t id = 0;
  std::string team;  // the team call sign (upper case); for a refused file, the team the judge takes it for
                     // (not checked: another key, cut short), else empty
  std::string file_name;  // the name the client gave, as text only: never part of a path
  std::string received;   // UTC, "2026-12-25T19:05:03Z"
  std::int64_t size = 0;
  std::string sha256;  // 64 hex digits
  std::string status;  // "accepted", or why the file was refused
  int errors = 0, warnings = 0;
  std::string findings;  // the findings as check prints them, with its summary line
  std::string address;   // the sender's address; empty in rows from before it was kept
  bool accepted() const { return status == "accepted"; }
};

class Store {
 public:
  // Opens (making what is missing) the data directory dir, sets current/ right after an earlier run that
  // ended between a commit and the file's replacement, and removes temporary files an interrupted write
  // left. The directory stays locked against a second robot while the store is open. nullptr with error
  // set when it cannot.
  // What current/TEAM.log holds for a stored file: the file itself, or what current_of makes of it (a
  // Cabrillo log: the report it is imported into).
  using CurrentOf = std::function<std::string(const std::string& team, std::string_view bytes)>;
  static std::unique_ptr<Store> open(const std::string& dir, std::string& error, CurrentOf current_of = {});
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Stores bytes under their hash (s.sha256), adds s as a new row (its id set) and, when it is accepted,
  // replaces current/TEAM.log; everything flushed to disk. The row is committed only once current/ holds
  // the file: when current/ cannot be replaced the row is rolled back. "" when done, else the reason.
  std::string add(Submission& s, std::string_view bytes);

  // Refused files are kept for the judges up to kRefusedPerAddress from one address and kRefusedInAll in
  // all; past either only the row is kept. Counted from the rows.
  static constexpr int kRefusedPerAddress = 20;
  static constexpr int kRefusedInAll = 2000;
  bool keeps_refused_file(const std::string& address) const;
  bool has_accepted(const std::string& team) const;

  // The database or its write-ahead log was deleted or replaced under the running robot (its path names
  // another file than the one open): what it commits could be lost, so it takes no more uploads. add()
  // checks it before each write; the reason, or "" while all is well.
  std::string lost() const;

  // Makes the accepted submission id the one that counts for its team, whatever comes later (0: the
  // team's latest counts again); current/TEAM.log follows. "" when done, else the reason.
  std::string pin(const std::string& team, std::int64_t id);
  // Each team's submission that counts: the pinned one, else its latest accepted one.
  std::map<std::string, Submission> counting() const;
  // The pinned submission of each team that has one.
  std::map<std::string, std::int64_t> pins() const;

  // Every submission, oldest first.
  std::vector<Submission> all() const;
  std::optional<Submission> find(std::int64_t id) const;
  // The bytes of a stored file by its hash; nullopt when it cannot be read.
  std::optional<std::string> file_bytes(const std::string& sha256) const;

  const std::string& dir() const { return dir_; }
  std::string current_dir() const { return dir_ + "/current"; }
  std::string results_dir() const { return dir_ + "/results"; }  // published
  std::string draft_dir() const { return dir_ + "/draft"; }      // judged, for the judges only

 private:
  Store(std::string dir, sqlite3* db, int lock) : dir_(std::move(dir)), db_(db), lock_(lock) {}
  std::string start_checkpoints(const std::string& path);
  void checkpoint_loop();
  std::string put_current(const Submission& s, std::string_view bytes);
  std::string repair_current();

  std::string check_files();
  std::string insert_row(Submission& s, std::optional<std::string_view> bytes);
  std::string repair_files();
  std::optional<std::string> row_bytes(
      const std::string& sha256) const;  // under mutex_: the database and its log are still the ones open

  struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
  };
  FileId db_file_, wal_file_;
  std::string lost_;  // set once, under mutex_

  std::string dir_;
  sqlite3* db_;
  int lock_;  // the data directory, locked while the store is open
  CurrentOf current_of_;
  mode_t new_mode_ = 0600;  // of a file new in current/, from the umask at the start
  mutable std::mutex mutex_;

  // An upload waiting for its commit.
  struct Pending {
    Submission* s;
    std::string_view bytes;
    bool keep;
    std::string why;
    bool done = false;
  };
  void commit(const std::vector<Pending*>& batch);
  std::mutex queue_mutex_;
  std::condition_variable queue_done_;
  std::vector<Pending*> queue_;
  bool committing_ = false;

  // The write-ahead log is copied into the database file by a thread of its own, on a connection of its
  // own, so that no upload waits for it: once the log holds kCheckpointFrames pages, and once uploads
  // have paused for kCheckpointIdle. The copy takes no lock a commit needs. The log starts again from
  // its beginning only after a copy that took all of it, which uploads without pause may never let
  // happen: past kLogMostFrames the last pages are copied while commits wait (a short wait: most pages
  // were copied before), so that the log stays within about that size.
  static constexpr int kCheckpointFrames = 1000;
  static constexpr int kLogMostFrames = 4000;
  static constexpr std::chrono::milliseconds kCheckpointIdle{1000};
  static int on_commit(void* store, sqlite3*, const char*, int frames);
  sqlite3* checkpoint_db_ = nullptr;
  std::thread checkpointer_;
  std::mutex checkpoint_mutex_;
  std::condition_variable checkpoint_wake_;
  int wal_frames_ = 0;  // in the log at the last commit, not yet copied
  std::chrono::steady_clock::time_point last_commit_;
  bool stopping_ = false;
};

}  // namespace report::serve
