#include "report/serve/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include "base/file_write.h"
#include "report/output_file.h"
#include "report/serve/sha256.h"

namespace report::serve {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS submissions ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " team TEXT NOT NULL,"
    " file_name TEXT NOT NULL,"
    " received TEXT NOT NULL,"
    " size INTEGER NOT NULL,"
    " sha256 TEXT NOT NULL,"
    " status TEXT NOT NULL,"
    " errors INTEGER NOT NULL,"
    " warnings INTEGER NOT NULL,"
    " findings TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS submissions_team ON submissions(team, id);"
    "CREATE TABLE IF NOT EXISTS pins (team TEXT PRIMARY KEY, submission INTEGER NOT NULL);";

constexpr const char* kColumns =
    "SELECT id, team, file_name, received, size, sha256, status, errors, warnings, findings, address FROM "
    "submissions";

// Makes the directory when it is missing. follow: a symbolic link to a directory will do (the data
// directory itself may be one; its files/ and current/ may not).
std::string make_dir(const std::string& path, bool follow) {
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
    struct stat st {};
    if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
      return path + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return path + ": not a directory";
    return {};
  }
  return path + ": " + std::strerror(errno);
}

// A file can be made in dir: a probe made and removed at once.
std::string writable_dir(const std::string& dir) {
  std::string probe = dir + "/.probe-" + std::to_string(::getpid());
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return dir + ": cannot be written (" + std::strerror(errno) + ")";
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

std::optional<std::string> read_whole(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// One prepared statement, finalized when it goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  void text(int i, const std::string& s) {
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  void integer(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string column_text(sqlite3_stmt* s, int i) {
  const unsigned char* t = sqlite3_column_text(s, i);
  return t ? std::string(reinterpret_cast<const char*>(t),
                         static_cast<std::size_t>(sqlite3_column_bytes(s, i)))
           : std::string();
}

Submission row(sqlite3_stmt* s) {
  Submission r;
  r.id = sqlite3_column_int64(s, 0);
  r.team = column_text(s, 1);
  r.file_name = column_text(s, 2);
  r.received = column_text(s, 3);
  r.size = sqlite3_column_int64(s, 4);
  r.sha256 = column_text(s, 5);
  r.status = column_text(s, 6);
  r.errors = sqlite3_column_int(s, 7);
  r.warnings = sqlite3_column_int(s, 8);
  r.findings = column_text(s, 9);
  r.address = column_text(s, 10);
  return r;
}

// Replaces path by bytes through a temporary and a rename, never in its place: a file in files/ may be
// current/'s too (link_as), and a write into it would change both. "" or the reason.
std::string replace(const std::string& path, std::string_view bytes, mode_t new_mode) {
  base::ReplaceOptions options;
  options.flush = false;
  options.new_mode = new_mode;
  options.temporary_prefix = kTemporaryPrefix;
  options.in_place_when_no_room = false;
  return base::replace_file(path, bytes, options).reason();
}

// The temporary's name in dir, of the shape base's writer gives its own (the prefix, this process's id,
// '-' and six letters or digits), so that a sweep knows it as the robot's.
std::string temporary_name(const std::string& dir, int attempt) {
  return dir + "/" + kTemporaryPrefix + std::to_string(::getpid()) + "-" + base::random_suffix(attempt);
}

// True when the regular file path holds exactly bytes and has the mode, owner and group `like` shows.
bool holds(const std::string& path, std::string_view bytes, const struct stat& like) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool same =
      ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(bytes.size()) &&
      (st.st_mode & 07777) == (like.st_mode & 07777) && st.st_uid == like.st_uid && st.st_gid == like.st_gid;
  char buf[65536];
  std::size_t at = 0;
  while (same) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      same = n == 0 && at == bytes.size();
      break;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    same = at + got <= bytes.size() && std::memcmp(buf, bytes.data() + at, got) == 0;
    at += got;
  }
  ::close(fd);
  return same;
}

// Makes path (in current/) a second name of the stored file blob, replaced by a rename as a copy would be:
// a link to a temporary beside path, then the rename over it. Only where the linked file holds the bytes
// and has the mode, owner and group path has now (or a new file would get), so that nothing shows but the
// one inode less. false when it cannot (no link across file systems, EPERM, EMLINK, the stored file
// missing or not these bytes, path no regular file): then the caller writes a copy, and nothing is left.
bool link_as(const std::string& blob, const std::string& path, std::string_view bytes, mode_t new_mode) {
  struct stat like {};
  if (::lstat(path.c_str(), &like) == 0) {
    if (!S_ISREG(like.st_mode)) return false;  // a symlink, a device: the writer's own rules
  } else {
    if (errno != ENOENT) return false;
    // As the writer would make it: its mode from the umask, this user's, the directory's group where it
    // hands its group down.
    struct stat dir {};
    const std::string parent = path.substr(0, path.rfind('/'));
    if (::stat(parent.c_str(), &dir) != 0) return false;
    like.st_mode = new_mode;
    like.st_uid = ::geteuid();
    like.st_gid = (dir.st_mode & S_ISGID) ? dir.st_gid : ::getegid();
  }
  const std::string parent = path.substr(0, path.rfind('/'));
  std::string temporary;
  for (int i = 0; i < 100 && temporary.empty(); ++i) {
    std::string name = temporary_name(parent, i);
    if (::link(blob.c_str(), name.c_str()) == 0)
      temporary = name;
    else if (errno != EEXIST)
      return false;
  }
  if (temporary.empty()) return false;
  if (holds(temporary, bytes, like) && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

// The link temporaries (link_as) a kill left in current/ between the link and the rename: base's sweep
// leaves them, as it leaves every file with a second name. A name goes only when it has the temporary's
// shape, is this user's and is a second name of a file in files/: its bytes stay there, so no file of
// anyone's is lost. Under the directory's lock: no write of the robot's is running.
void remove_dead_links(const std::string& dir) {
  std::set<std::pair<dev_t, ino_t>> stored;
  if (DIR* d = ::opendir((dir + "/files").c_str())) {
    while (const dirent* e = ::readdir(d)) {
      struct stat st {};
      if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
          st.st_nlink > 1)
        stored.emplace(st.st_dev, st.st_ino);
    }
    ::closedir(d);
  }
  if (stored.empty()) return;
  DIR* d = ::opendir((dir + "/current").c_str());
  if (d == nullptr) return;
  const std::string_view prefix = kTemporaryPrefix;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n.substr(0, prefix.size()) != prefix) continue;
    const std::string_view rest = n.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || rest.size() != dash + 7 ||
        rest.find_first_not_of("0123456789") != dash ||
        std::any_of(rest.begin() + static_cast<std::ptrdiff_t>(dash) + 1, rest.end(), [](char c) {
          return !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z') ||
                   (c >= 'a' && c <= 'z'));
        }))
      continue;
    struct stat st {};
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == ::geteuid() && st.st_nlink > 1 && stored.count({st.st_dev, st.st_ino}))
      ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

std::string exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
  std::string why = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return why;
}

}  // namespace

std::unique_ptr<Store> Store::open(const std::string& dir, std::string& error, CurrentOf current_of) {
  for (const std::string& d : {dir, dir + "/files", dir + "/current"}) {
    error = make_dir(d, d == dir);
    if (error.empty() && d != dir) error = writable_dir(d);
    if (!error.empty()) return nullptr;
  }
  // One robot a directory: a second one would interleave its rows and current/ with the first's.
  int lock = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    error =
        dir + ": " +
        (lock >= 0 && errno == EWOULDBLOCK ? "in use by another logbook-report serve" : std::strerror(errno));
    if (lock >= 0) ::close(lock);
    return nullptr;
  }
  // Under the lock no write of ours is running: every temporary there is one a kill left.
  const std::time_t all = std::time(nullptr) + 1;
  remove_stale_temporaries(dir + "/files", all);
  remove_stale_temporaries(dir + "/current", all);
  remove_dead_links(dir);
  std::string path = dir + "/submissions.sqlite";
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot be opened");
    sqlite3_close(db);
    ::close(lock);
    return nullptr;
  }
  std::unique_ptr<Store> store(new Store(dir, db, lock));
  store->current_of_ = std::move(current_of);
  store->new_mode_ = base::usual_mode();
  sqlite3_busy_timeout(db, 5000);
  // WAL with a full sync: a commit that returned is on disk.
  for (const char* sql : {"PRAGMA journal_mode=WAL;", "PRAGMA synchronous=FULL;", kSchema}) {
    error = exec(db, sql);
    if (!error.empty()) {
      error = path + ": " + error;
      return nullptr;
    }
  }
  // The sender's address came later: a database from before gets its column.
  {
    Statement columns(db, "SELECT 1 FROM pragma_table_info('submissions') WHERE name = 'address'");
    if (columns && sqlite3_step(columns.get()) != SQLITE_ROW) {
      error = exec(db, "ALTER TABLE submissions ADD COLUMN address TEXT NOT NULL DEFAULT '';");
      if (!error.empty()) {
        error = path + ": " + error;
        return nullptr;
      }
    }
  }
  // Each row holds its file's bytes too (a database from before gets the column): the row's commit makes
  // the upload durable in one flush, and files/ is put right from the rows at the start.
  {
    Statement columns(db, "SELECT 1 FROM pragma_table_info('submissions') WHERE name = 'bytes'");
    if (columns && sqlite3_step(columns.get()) != SQLITE_ROW) {
      error = exec(db, "ALTER TABLE submissions ADD COLUMN bytes BLOB;");
      if (!error.empty()) {
        error = path + ": " + error;
        return nullptr;
      }
    }
  }
  // A database that cannot be written is refused now, not at the first upload.
  if (sqlite3_db_readonly(db, "main") == 1) {
    error = path + ": cannot be written (read-only)";
    return nullptr;
  }
  error = exec(db, "BEGIN IMMEDIATE; ROLLBACK;");
  if (!error.empty()) {
    error = path + ": cannot be written (" + error + ")";
    return nullptr;
  }
  error = store->repair_files();
  if (!error.empty()) return nullptr;
  error = store->repair_current();
  if (!error.empty()) return nullptr;
  error = store->start_checkpoints(path);
  if (!error.empty()) return nullptr;
  // The files open now are the ones each write checks its paths against.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) store->db_file_ = {st.st_dev, st.st_ino};
  if (::stat((path + "-wal").c_str(), &st) == 0) store->wal_file_ = {st.st_dev, st.st_ino};
  return store;
}

Store::~Store() {
  if (checkpointer_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(checkpoint_mutex_);
      stopping_ = true;
    }
    checkpoint_wake_.notify_one();
    checkpointer_.join();
  }
  // The checkpoints' connection goes first: the last one closed copies the whole log into the database
  // file and removes it.
  sqlite3_close(checkpoint_db_);
  sqlite3_close(db_);
  ::close(lock_);
}

std::string Store::start_checkpoints(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &checkpoint_db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK)
    return path + ": " + (checkpoint_db_ ? sqlite3_errmsg(checkpoint_db_) : "cannot be opened");
  sqlite3_busy_timeout(checkpoint_db_, 5000);
  // The copy flushes the log before and the database file after, as with the robot's own connection. The
  // first checkpoint opens the log now: this connection then keeps the file the robot started with, even
  // when that path is deleted or replaced later.
  std::string why = exec(checkpoint_db_, "PRAGMA synchronous=FULL;");
  if (why.empty() && sqlite3_wal_checkpoint_v2(checkpoint_db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                               nullptr) != SQLITE_OK)
    why = sqlite3_errmsg(checkpoint_db_);
  if (!why.empty()) return path + ": " + why;
  // In place of the checkpoint SQLite would run inside a commit, on the uploading thread.
  sqlite3_wal_hook(db_, &Store::on_commit, this);
  checkpointer_ = std::thread([this] { checkpoint_loop(); });
  return {};
}

int Store::on_commit(void* store, sqlite3*, const char*, int frames) {
  Store* self = static_cast<Store*>(store);
  bool wake;
  {
    std::lock_guard<std::mutex> lock(self->checkpoint_mutex_);
    // The thread sleeps with nothing to copy, or until the robot is idle: woken for a full log, or to
    // start counting the idle time.
    wake = frames >= kCheckpointFrames || self->wal_frames_ == 0;
    self->wal_frames_ = frames;
    self->last_commit_ = std::chrono::steady_clock::now();
  }
  if (wake) self->checkpoint_wake_.notify_one();
  return SQLITE_OK;
}

void Store::checkpoint_loop() {
  std::unique_lock<std::mutex> lock(checkpoint_mutex_);
  while (!stopping_) {
    const bool idle = std::chrono::steady_clock::now() - last_commit_ >= kCheckpointIdle;
    if (wal_frames_ >= kCheckpointFrames || (wal_frames_ > 0 && idle)) {
      wal_frames_ = 0;
      lock.unlock();
      // Passive: the pages a reader still needs stay in the log for the next time. A failure leaves the
      // log as it was, and every commit in it stays good.
      int in_log = 0, copied = 0;
      int rc = sqlite3_wal_checkpoint_v2(checkpoint_db_, "main", SQLITE_CHECKPOINT_PASSIVE, &in_log, &copied);
      if (rc == SQLITE_OK && copied < in_log && in_log >= kLogMostFrames) {
        std::lock_guard<std::mutex> no_commit(mutex_);
        rc = sqlite3_wal_checkpoint_v2(checkpoint_db_, "main", SQLITE_CHECKPOINT_PASSIVE, &in_log, &copied);
      }
      lock.lock();
      if ((rc != SQLITE_OK || copied < in_log) && wal_frames_ == 0) {
        // Tried again at the next commit or once the robot is idle, never at once.
        wal_frames_ = std::clamp(in_log - copied, 1, kCheckpointFrames - 1);
        last_commit_ = std::chrono::steady_clock::now();
      }
      continue;
    }
    if (wal_frames_ > 0)
      checkpoint_wake_.wait_until(lock, last_commit_ + kCheckpointIdle);
    else
      checkpoint_wake_.wait(lock);
  }
}

std::string Store::put_current(const Submission& s, std::string_view bytes) {
  std::string path = current_dir() + "/" + s.team + ".log";
  // Not flushed: the bytes are on disk under files/ already and the row says which they are, so a power
  // cut that loses this rename is put right when the robot starts again (repair_current).
  //
  // A file that goes to current/ as it came is a second name of its copy in files/: one new file an upload,
  // not two. That is sound because nothing ever writes into a file there: the robot never writes into an
  // existing file, it replaces current/ and files/ by rename only (replace), and the judge run only reads
  // current/ (its results go to results/ and draft/), so nothing reaches files/ through current/. A file
  // system that gives no link (files/ and current/ on two, a link refused) gets a copy, as does a Cabrillo
  // log (current/ holds its import).
  std::string content = current_of_ ? current_of_(s.team, bytes) : std::string(bytes);
  if (content == bytes && link_as(dir_ + "/files/" + s.sha256 + ".log", path, bytes, new_mode_)) return {};
  std::string why = replace(path, content, new_mode_);
  return why.empty() ? why : "current/" + s.team + ".log: " + why;
}

std::map<std::string, Submission> Store::counting() const {
  std::map<std::string, Submission> latest;
  std::map<std::string, std::int64_t> pinned = pins();
  std::map<std::string, Submission> not_checked;  // the latest refused file named for a team
  for (const Submission& s : all()) {
    if (s.team.empty()) continue;
    if (!s.accepted()) {
      not_checked[s.team] = s;
      continue;
    }
    auto pin = pinned.find(s.team);
    if (pin == pinned.end() || pin->second == s.id) latest[s.team] = s;
  }
  // A team with no accepted file counts with its latest one the judge takes as not checked.
  for (const auto& [team, s] : not_checked) latest.emplace(team, s);
  return latest;
}

std::map<std::string, std::int64_t> Store::pins() const {
  std::map<std::string, std::int64_t> out;
  Statement select(db_, "SELECT team, submission FROM pins");
  while (select && sqlite3_step(select.get()) == SQLITE_ROW)
    out[column_text(select.get(), 0)] = sqlite3_column_int64(select.get(), 1);
  return out;
}

std::string Store::pin(const std::string& team, std::int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string why = check_files();
  if (!why.empty()) return why;
  if (id != 0) {
    std::optional<Submission> s = find(id);
    if (!s || !s->accepted() || s->team != team)
      return "no accepted submission " + std::to_string(id) + " of " + team;
  }
  why = exec(db_, "BEGIN IMMEDIATE;");
  if (!why.empty()) return why;
  Statement change(db_, id != 0 ? "INSERT OR REPLACE INTO pins (team, submission) VALUES (?, ?)"
                                : "DELETE FROM pins WHERE team = ?");
  if (!change) why = sqlite3_errmsg(db_);
  if (why.empty()) {
    change.text(1, team);
    if (id != 0) change.integer(2, id);
    if (sqlite3_step(change.get()) != SQLITE_DONE) why = sqlite3_errmsg(db_);
  }
  if (why.empty()) {
    std::map<std::string, Submission> now = counting();
    auto it = now.find(team);
    std::optional<std::string> bytes = it == now.end() ? std::nullopt : file_bytes(it->second.sha256);
    why = bytes ? put_current(it->second, *bytes) : "files/ holds no file for " + team;
  }
  if (why.empty()) why = exec(db_, "COMMIT;");
  if (why.empty()) return {};
  exec(db_, "ROLLBACK;");
  repair_current();
  return why;
}

std::string Store::repair_current() {
  // Each team's file that counts, as the database has it.
  std::map<std::string, Submission> latest = counting();
  for (const auto& [team, s] : latest) {
    std::optional<std::string> have = read_whole(current_dir() + "/" + team + ".log");
    if (have && sha256_hex(*have) == s.sha256) continue;
    std::optional<std::string> bytes = file_bytes(s.sha256);
    if (!bytes) return "files/" + s.sha256 + ".log: cannot be read";
    if (have && current_of_ && *have == current_of_(team, *bytes)) continue;  // an imported log, in place
    std::string why = put_current(s, *bytes);
    if (!why.empty()) return why;
  }
  return {};
}

std::string Store::lost() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lost_;
}

std::string Store::check_files() {
  if (!lost_.empty()) return lost_;
  std::string path = dir_ + "/submissions.sqlite";
  for (const auto& [name, id] : {std::pair{path, db_file_}, std::pair{path + "-wal", wal_file_}}) {
    if (id.ino == 0) continue;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && st.st_dev == id.dev && st.st_ino == id.ino) continue;
    lost_ = name.substr(dir_.size() + 1) + " was " +
            (::access(name.c_str(), F_OK) == 0 ? "replaced" : "deleted") + " while the robot ran";
    // What the open log holds is copied into the database file while it can still be read; the rows
    // receipted so far then survive even a kill.
    if (name != path || ::access(path.c_str(), F_OK) == 0) exec(db_, "PRAGMA wal_checkpoint(TRUNCATE);");
    return lost_;
  }
  return {};
}

std::string Store::repair_files() {
  // files/SHA256.log for every row that holds its bytes, where a power cut lost it (it is written unflushed)
  // or where it was changed: through its second name in current/, an edit in place there (an editor keeping
  // the links of a file) reaches it. Its name is its content's hash, so the content is what is checked.
  Statement select(db_, "SELECT sha256, size FROM submissions WHERE bytes IS NOT NULL");
  std::vector<std::string> written;
  while (select && sqlite3_step(select.get()) == SQLITE_ROW) {
    std::string sha = column_text(select.get(), 0);
    std::string blob = dir_ + "/files/" + sha + ".log";
    struct stat st {};
    if (::lstat(blob.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size == sqlite3_column_int64(select.get(), 1)) {
      std::optional<std::string> have = read_whole(blob);
      if (have && sha256_hex(*have) == sha) continue;
    }
    std::optional<std::string> bytes = row_bytes(sha);
    if (!bytes || sha256_hex(*bytes) != sha) return "files/" + sha + ".log: its row's bytes are damaged";
    std::string why = replace(blob, *bytes, new_mode_);
    if (!why.empty()) return "files/" + sha + ".log: " + why;
    written.push_back(blob);
  }
  // Only what was written here is flushed: each file, then the directory that holds their names.
  if (!written.empty()) written.push_back(dir_ + "/files");
  for (const std::string& path : written) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    bool flushed = fd >= 0 && ::fsync(fd) == 0;
    std::string why = flushed ? "" : std::strerror(errno);
    if (fd >= 0) ::close(fd);
    if (!flushed) return path.substr(dir_.size() + 1) + ": cannot be flushed (" + why + ")";
  }
  return {};
}

std::optional<std::string> Store::row_bytes(const std::string& sha256) const {
  Statement select(db_, "SELECT bytes FROM submissions WHERE sha256 = ? AND bytes IS NOT NULL LIMIT 1");
  if (!select) return std::nullopt;
  select.text(1, sha256);
  if (sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
  const void* data = sqlite3_column_blob(select.get(), 0);
  return std::string(static_cast<const char*>(data),
                     static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
}

std::string Store::add(Submission& s, std::string_view bytes) {
  // The file first, outside the lock, not flushed: the row holds the bytes, and its commit is the flush
  // that makes the upload durable. The file is named by its content, so two uploads of the same bytes may
  // both rename theirs into place. A refused one past the limits keeps its row only.
  std::string blob = dir_ + "/files/" + s.sha256 + ".log";
  struct stat st {};
  bool keep = s.accepted() || keeps_refused_file(s.address);
  if (keep && (::lstat(blob.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
               st.st_size != static_cast<off_t>(bytes.size()))) {
    std::string why = replace(blob, bytes, new_mode_);
    if (!why.empty()) return "files/" + s.sha256 + ".log: " + why;
  }
  // Uploads that come while a commit runs wait for it and go together in the next one (a group commit:
  // one flush for all of them); each learns its own outcome.
  Pending me{&s, bytes, keep, {}, false};
  std::unique_lock<std::mutex> queue(queue_mutex_);
  queue_.push_back(&me);
  while (!me.done) {
    if (committing_) {
      queue_done_.wait(queue);
      continue;
    }
    committing_ = true;
    std::vector<Pending*> batch;
    batch.swap(queue_);
    queue.unlock();
    commit(batch);
    queue.lock();
    committing_ = false;
    for (Pending* p : batch) p->done = true;
    queue_done_.notify_all();
  }
  return me.why;
}

void Store::commit(const std::vector<Pending*>& batch) {
  // The rows and current/ in the order of the rows, so that current/ ends with the latest. The rows are
  // committed once current/ holds their files, so that no receipt names a row current/ does not follow;
  // an upload whose row or current/ fails is rolled back alone (its savepoint).
  std::lock_guard<std::mutex> lock(mutex_);
  std::string why = check_files();
  if (why.empty()) why = exec(db_, "BEGIN IMMEDIATE;");
  if (!why.empty()) {
    for (Pending* p : batch) p->why = why;
    return;
  }
  bool failed = false;
  for (Pending* p : batch) {
    Submission& s = *p->s;
    std::string w = exec(db_, "SAVEPOINT upload;");
    if (w.empty()) w = insert_row(s, p->keep ? std::optional<std::string_view>(p->bytes) : std::nullopt);
    // A team whose submission the judges pinned keeps it in current/. A not-checked file is current/ only
    // for a team with no accepted one: it never replaces a readable report.
    if (w.empty() && !s.team.empty() && !pins().count(s.team) && (s.accepted() || !has_accepted(s.team)))
      w = put_current(s, p->bytes);
    if (w.empty()) {
      exec(db_, "RELEASE upload;");
    } else {
      exec(db_, "ROLLBACK TO upload; RELEASE upload;");
      p->why = w;
      failed = true;
    }
  }
  why = exec(db_, "COMMIT;");
  if (!why.empty()) {
    exec(db_, "ROLLBACK;");
    for (Pending* p : batch)
      if (p->why.empty()) p->why = why;
    failed = true;
  }
  // current/ may hold the file of a row that is not there: each team gets its file that counts again.
  if (failed) repair_current();
}

std::string Store::insert_row(Submission& s, std::optional<std::string_view> bytes) {
  Statement insert(
      db_,
      "INSERT INTO submissions (team, file_name, received, size, sha256, status, errors, warnings,"
      " findings, address, bytes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!insert) return sqlite3_errmsg(db_);
  insert.text(1, s.team);
  insert.text(2, s.file_name);
  insert.text(3, s.received);
  insert.integer(4, s.size);
  insert.text(5, s.sha256);
  insert.text(6, s.status);
  insert.integer(7, s.errors);
  insert.integer(8, s.warnings);
  insert.text(9, s.findings);
  insert.text(10, s.address);
  if (bytes)
    sqlite3_bind_blob(insert.get(), 11, bytes->data(), static_cast<int>(bytes->size()), SQLITE_TRANSIENT);
  else
    sqlite3_bind_null(insert.get(), 11);
  if (sqlite3_step(insert.get()) != SQLITE_DONE) return sqlite3_errmsg(db_);
  s.id = sqlite3_last_insert_rowid(db_);
  return {};
}

bool Store::has_accepted(const std::string& team) const {
  Statement any(db_, "SELECT 1 FROM submissions WHERE team = ? AND status = 'accepted' LIMIT 1");
  if (!any) return false;
  any.text(1, team);
  return sqlite3_step(any.get()) == SQLITE_ROW;
}

bool Store::keeps_refused_file(const std::string& address) const {
  Statement count(
      db_, "SELECT COUNT(*), COALESCE(SUM(address = ?), 0) FROM submissions WHERE status != 'accepted'");
  if (!count) return false;
  count.text(1, address);
  if (sqlite3_step(count.get()) != SQLITE_ROW) return false;
  return sqlite3_column_int64(count.get(), 0) < kRefusedInAll &&
         sqlite3_column_int64(count.get(), 1) < kRefusedPerAddress;
}

std::vector<Submission> Store::all() const {
  std::vector<Submission> out;
  Statement select(db_, (std::string(kColumns) + " ORDER BY id").c_str());
  while (select && sqlite3_step(select.get()) == SQLITE_ROW) out.push_back(row(select.get()));
  return out;
}

std::optional<Submission> Store::find(std::int64_t id) const {
  Statement select(db_, (std::string(kColumns) + " WHERE id = ?").c_str());
  if (!select) return std::nullopt;
  select.integer(1, id);
  if (sqlite3_step(select.get()) != SQLITE_ROW) return std::nullopt;
  return row(select.get());
}

std::optional<std::string> Store::file_bytes(const std::string& sha256) const {
  if (sha256.size() != 64 || sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
    return std::nullopt;
  std::optional<std::string> bytes = read_whole(dir_ + "/files/" + sha256 + ".log");
  if (bytes && sha256_hex(*bytes) == sha256) return bytes;
  return row_bytes(sha256);
}

}  // namespace report::serve
