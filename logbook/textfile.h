// Text-mode file streams of DOS style, the only way the log file is read and written: every LF written is
// stored as CR LF; on reading, every CR is dropped and a 0x1A byte ends the data. A file is written and
// read whole (one write, one read), which keeps saving and loading close to the cost of the bare bytes.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace logbook {

// The bytes of a file being written, built in memory with the text-mode translation.
class TextWriter {
 public:
  void reserve(std::size_t n) { buf_.reserve(n); }
  void put(const void* data, std::size_t n);  // a block; each LF becomes CR LF
  void puts(const char* s, std::size_t max);  // a string up to its terminator, at most max bytes
  void newline() { buf_ += "\r\n"; }
  const std::string& bytes() const { return buf_; }

 private:
  std::string buf_;
};

// Writes n bytes to fd, going on after short writes and interrupted calls. False on any error (errno set).
bool write_all(int fd, const char* data, std::size_t n);
// Flushes fd to the disk and closes it. False when either fails; fd is closed in every case.
bool sync_close(int fd);

// Test seam: after `bytes` more bytes have gone through write_all, it fails as a full disk does (ENOSPC),
// writing what still fitted; -1 (the start) lets every write pass.
void fail_writes_after(long bytes);

// A file read whole, its data ended at the first 0x1A; every CR is dropped as the data is taken.
// Positions (tell, seek) count the file's bytes before that translation.
class TextReader {
 public:
  // False when the file cannot be opened or read, or is not a regular file (errno tells why); the reader is
  // then empty. The buffer is kept from one file to the next.
  bool open(const char* path);
  // Takes the bytes as if read from a file (for tests and for data already in memory).
  void assign(std::string_view raw);

  // Block read: copies up to n bytes, as many as remain, and returns how many.
  std::size_t read(void* dest, std::size_t n);
  // Line read: copies at most size - 1 bytes (size at least 2), stopping after the first LF, and stores a
  // NUL behind them. Returns the number of bytes copied; 0 at the end of the data, when dest is untouched.
  std::size_t gets(char* dest, std::size_t size);
  // The next line without its LF (the last line may have none); false at the end of the data. The view
  // lasts until the next call.
  bool line(std::string_view* out);

  std::size_t tell() const { return pos_; }
  void seek(std::size_t pos) { pos_ = pos < size_ ? pos : size_; }
  bool at_end() const;  // nothing but CR bytes left

 private:
  void reserve(std::size_t n);

  std::unique_ptr<char[]> buf_;  // the file up to its first 0x1A, CR bytes still in it
  std::size_t size_ = 0, capacity_ = 0, pos_ = 0;
  std::string scratch_;  // a line that held a CR before its end, without it
};

}  // namespace logbook
