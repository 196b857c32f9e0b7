// The file system calls of the log file: a file read whole, and writes that go on after short writes
// through the seam with which tests make the disk fill up (the files themselves: base/file_write.h).
#pragma once
#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace logbook {

// Why read_file refused a file that it could open.
struct ReadRefusal {
  bool not_regular = false;  // a FIFO, a device, a socket: never read, never waited on
  bool too_large = false;    // larger than any log can be (logfile::kMaxFileBytes): never read
  long long size = 0;        // the file's size as the file system gives it
};

// Reads the regular file at path whole into *bytes (its old contents replaced; the buffer's room is kept),
// and its time of change into *changed when given. The file is opened without waiting (a FIFO with no
// writer, a device) and read only when it is a regular file no larger than any log can be. False when it
// cannot be opened or read, or is refused (errno tells why: EISDIR for a directory, EINVAL for another
// file that is no regular file, EFBIG for one too large; *refusal says which when given); *bytes is then
// empty.
bool read_file(const char* path, std::string* bytes, timespec* changed = nullptr,
               ReadRefusal* refusal = nullptr);

// Writes n bytes to fd, going on after short writes and interrupted calls. False on any error (errno set).
bool write_all(int fd, const char* data, std::size_t n);
// write_all as the file writers of base/file_write.h take it: 0, or the errno of the failure.
int write_bytes(int fd, std::string_view bytes);

// Test seam: after `bytes` more bytes have gone through write_all, it fails as a full disk does (ENOSPC),
// writing what still fitted, and goes on failing (once: only that call fails, then every write passes);
// -1 (the start) lets every write pass.
void fail_writes_after(long bytes, bool once = false);

}  // namespace logbook
