// Writing files so that nothing is lost and nothing outside is touched: every write goes on after short
// writes and interrupted calls; a new file is created once (never through a symlink, never over a file
// that is there) and written through that one descriptor; a file is replaced through a temporary beside
// it and a rename, keeping the replaced file's mode (and owner and group where the process may), so a
// failure leaves the old file whole. Errors come back as values.
#pragma once
#include <sys/types.h>

#include <ctime>
#include <string>
#include <string_view>

namespace base {

// The outcome of a write: error is the errno of the call that failed (0 when done).
struct WriteResult {
  int error = 0;
  bool in_place = false;  // the file was rewritten in its place (its directory took no new file)
  bool cut = false;       // that rewrite failed after the old bytes were truncated: the file is lost
  bool ok() const { return error == 0; }
  std::string reason() const;  // "" when done, else the system's words ("Permission denied", ...)
};

// Writes all of bytes to fd: on after short writes and EINTR, waiting while a non-blocking descriptor
// takes nothing (EAGAIN). The errno of the failed call, or 0.
int write_all(int fd, std::string_view bytes);

// The mode a new file (or directory) gets from the usual 0666 (0777) under the process's umask.
mode_t usual_mode(mode_t base_mode = 0666);

// Six random letters and digits, for the name of a new temporary file or directory (the caller creates it
// with O_EXCL or mkdir, and tries another on EEXIST). `attempt` varies the fallback where the system has no
// entropy to give.
std::string random_suffix(int attempt = 0);

// Creates the file path, which must not exist yet (O_CREAT|O_EXCL|O_NOFOLLOW: a symlink there, even
// one that points nowhere, is refused with EEXIST), with exactly `mode` (umask not applied). The open,
// writable descriptor (close-on-exec), or -1 with errno set.
int create_new(const std::string& path, mode_t mode);

// A function that writes all of bytes to fd as write_all does: the writers below take one, so that a test
// can make the disk fill up at a byte of its choosing.
using Writer = int (*)(int fd, std::string_view bytes);

// Flushes fd to the disk and closes it; the errno of the failed call, or 0. fd is closed in every case.
int sync_close(int fd);

// Creates path as create_new does and writes bytes through that descriptor, flushed to the disk when
// flush. On failure after the create the partial file is removed.
WriteResult write_new_file(const std::string& path, std::string_view bytes, mode_t mode, bool flush = true,
                           Writer write = write_all);

struct ReplaceOptions {
  bool flush = true;                  // file and rename on the disk before the return; else the caller
                                      // flushes once for many files (syncfs)
  mode_t new_mode = usual_mode();     // the mode of a file that did not exist
  std::string temporary_prefix;       // the temporary's name before its PID-XXXXXX; "" for ".NAME.saving-"
  bool in_place_when_no_room = true;  // a directory that takes no new file: a writable file rewritten
  Writer write = write_all;           // what writes the bytes
};

// Writes bytes as the file path as a shell's `>` would leave it, but never half-done:
// - a regular file (or none): through a temporary beside it, flushed, renamed over it; the temporary
//   gets the old file's mode, owner and group (those where the process may);
// - a symlink: its target is replaced that way (the temporary beside the target); the link stays a link;
// - an existing file that is no regular file (a device, a FIFO): opened and written as it is;
// - a directory: EISDIR;
// - a directory that takes no new file (EACCES, EPERM) while path is a regular file this process may
//   write: path truncated and rewritten in place once its file system has room for the bytes (in_place;
//   a failure after the truncation gives cut).
// Any other failure leaves path as it was and no temporary behind.
WriteResult replace_file(const std::string& path, std::string_view bytes, const ReplaceOptions& options = {});

// Removes from dir the temporaries that writes killed half-way left, and only those: regular files of this
// user, with no other link, named `prefix`, a process id, '-' and six letters or digits as replace_file
// names them, whose process is gone, whose lock nobody holds, last changed before `older_than` (a younger
// one may belong to a write still running). A file of the user's own, of another user, of a running write
// or of any other name is not touched.
void remove_stale_temporaries(const std::string& dir, std::string_view prefix, std::time_t older_than);

}  // namespace base
