// DOS text mode, the way the log file is written and read: every LF written is stored as CR LF; on
// reading, every CR is dropped and a 0x1A byte ends the data. Both sides work on bytes in memory (a file
// is written and read whole), which keeps saving and loading close to the cost of the bare bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "logfile/byte_words.h"

namespace logfile {

// A byte that a line of the file cannot hold as it stands: a NUL ends the string it is written from, a
// LF splits the line, a CR is dropped on reading and 0x1A ends the data.
constexpr bool breaks_line(unsigned char b) {
  return b == 0 || b == '\n' || b == '\r' || b == con::kEndOfData;
}

// The bytes of a file being written, built in memory with the text-mode translation.
class TextWriter {
 public:
  void reserve(std::size_t n) { buf_.reserve(n); }
  void put(const void* data, std::size_t n);  // a block; each LF becomes CR LF
  void puts(const char* s, std::size_t max);  // a string up to its terminator, at most max bytes
  void newline() { buf_ += "\r\n"; }
  const std::string& bytes() const { return buf_; }
  std::string take() { return std::move(buf_); }

 private:
  std::string buf_;
};

// A file's bytes read in text mode: the data ends at the first 0x1A; every CR is dropped as the data is
// taken. Positions (tell, seek) count the bytes before that translation. The reader views the bytes it is
// given, which must outlive it.
class TextReader {
 public:
  TextReader() = default;
  explicit TextReader(std::string_view raw) { assign(raw); }
  void assign(std::string_view raw);

  // Block read: copies up to n bytes, as many as remain, and returns how many.
  std::size_t read(void* dest, std::size_t n);
  // Line read: copies at most size - 1 bytes (size at least 2), stopping after the first LF, and stores a
  // NUL behind them. Returns the number of bytes copied; 0 at the end of the data, when dest is untouched.
  std::size_t gets(char* dest, std::size_t size);
  // The next line without its LF (the last line may have none); false at the end of the data. The view
  // lasts until the next call.
  bool line(std::string_view* out);
  // The next line as line() gives it, taken only when it is the common kind: n bytes (n at least 8), none a
  // control byte below 0x0E (so no NUL, LF or CR), then CR LF. False, nothing taken, for any other line.
  // Cheaper than line(), as it tests whole words at places known in advance.
  bool line_of(std::size_t n, std::string_view* out) {
    const char* p = data_.data() + pos_;
    if (data_.size() - pos_ < n + 2 || p[n] != '\r' || p[n + 1] != '\n') return false;
    std::uint64_t low = words::bytes_below(words::load(p + n - 8), 0x0E);
    for (std::size_t i = 0; i + 8 < n; i += 8) low |= words::bytes_below(words::load(p + i), 0x0E);
    if (low != 0) return false;
    pos_ += n + 2;
    *out = std::string_view(p, n);
    return true;
  }

  std::size_t tell() const { return pos_; }
  void seek(std::size_t pos) { pos_ = pos < data_.size() ? pos : data_.size(); }
  bool at_end() const;  // nothing but CR bytes left

 private:
  std::string_view data_;  // up to the first 0x1A, CR bytes still in it
  std::size_t pos_ = 0;
  std::string scratch_;  // a line that held a CR before its end, without it
};

}  // namespace logfile
