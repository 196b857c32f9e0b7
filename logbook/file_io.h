// The file system calls of the log file: a file read whole, writes that go on after short writes, the
// flush to the disk, and the seam with which tests make the disk fill up.
#pragma once
#include <cstddef>
#include <ctime>
#include <string>

namespace logbook {

// Reads the regular file at path whole into *bytes (its old contents replaced; the buffer's room is kept),
// and its time of change into *changed when given. False when it cannot be opened or read, or is not a
// regular file (errno tells why: EISDIR for a directory); *bytes is then empty.
bool read_file(const char* path, std::string* bytes, timespec* changed = nullptr);

// Writes n bytes to fd, going on after short writes and interrupted calls. False on any error (errno set).
bool write_all(int fd, const char* data, std::size_t n);
// Flushes fd to the disk and closes it. False when either fails; fd is closed in every case.
bool sync_close(int fd);

// Test seam: after `bytes` more bytes have gone through write_all, it fails as a full disk does (ENOSPC),
// writing what still fitted, and goes on failing (once: only that call fails, then every write passes);
// -1 (the start) lets every write pass.
void fail_writes_after(long bytes, bool once = false);

}  // namespace logbook
