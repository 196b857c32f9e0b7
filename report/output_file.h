// Writing a command's whole output to a file through a temporary file beside it and a rename, so that a
// failure leaves no partial file and an old file as it was (base::replace_file).
#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace report {

// Writes bytes to path: a new temporary file in path's directory, flushed to disk, renamed over path,
// with the old file's mode (and owner where the process may); a symlink's target is replaced, a device or
// FIFO written to, a file whose directory takes no new file rewritten in place (base::replace_file). A
// path that names one of the process's descriptors (descriptor_named) is written through that descriptor,
// as "-o -" writes standard output: `>> all.csv` appends, a pipe takes the bytes, no link is followed.
// Returns "" when done, else the reason ("Permission denied", ...); the temporary file is then removed.
// With flush false neither the file nor the rename is flushed: the caller flushes once for many files
// (flush_file_system).
std::string write_file_replacing(const std::string& path, std::string_view bytes, bool flush = true);

// The descriptor that path names: 1 for /dev/stdout, 2 for /dev/stderr, N for /dev/fd/N and
// /proc/self/fd/N, however spelled or reached through links (/dev//stdout, /proc/thread-self/fd/N, a
// link to /dev/stdout); nullopt for any other path.
std::optional<int> descriptor_named(const std::string& path);

// The temporaries write_file_replacing makes are this prefix, the process id, '-' and six letters or digits.
inline constexpr const char* kTemporaryPrefix = ".logbook-report-";

// Removes from dir the temporaries of write_file_replacing that runs killed half-way left, last changed
// before older_than, and nothing else: not a file of the user's of a like name, nor a running write's
// (base::remove_stale_temporaries).
void remove_stale_temporaries(const std::string& dir, std::time_t older_than);

// Flushes to disk everything written to the file system that holds dir. Returns "" or the reason.
std::string flush_file_system(const std::string& dir);

// True when both paths name one existing file (so that writing one would replace the other).
bool same_file(const std::string& a, const std::string& b);

}  // namespace report
