// What this session holds of its log file: the bytes the file had when it was loaded or last saved, so
// that a save never writes over a change made behind the session's back (another session, an editor, a
// copy), and the advisory lock (flock on the log file itself, never waited for, gone with the process
// that held it) that tells a second session on the same log that the log is open here.
#pragma once
#include <string>

namespace logbook {

// The session's hold on its log file: g_guard.
struct LogGuard {
  std::string file;        // the file the session loaded or last saved ("" before either)
  bool existed = false;    // whether there was a file of that name then
  std::string bytes;       // its bytes then
  int lock_fd = -1;        // open on the file while this session holds its lock; -1 when it holds none
  bool read_only = false;  // the session goes on read-only: its saves go to recovery files only
};
extern LogGuard g_guard;

// Lets go of the lock and forgets the file: the log is dropped, or another one is loaded.
void guard_release();

// The session has read `file` (its bytes as read, or no file when bytes is null): remembers them and takes
// the file's lock. False when another process holds the lock: the log is open elsewhere.
bool guard_loaded(const std::string& file, const std::string* bytes);

// The session has written `bytes` as `file`: remembers them, and holds the lock of the file now at the
// name (a save through a temporary and a rename made it a new one).
void guard_saved(const std::string& file, const std::string& bytes);

// Whether `file` is no longer what the session loaded or last saved: it is there while it was not (or is
// another file than that one), or holds other bytes, or cannot be read. Before any load, false. A file that
// is gone, or no regular file, counts as unchanged: a save then writes nothing over anyone's work (or
// refuses, for no regular file).
bool guard_changed(const std::string& file);

}  // namespace logbook
