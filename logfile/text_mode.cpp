#include "logfile/text_mode.h"

#include <algorithm>
#include <cstring>

namespace logfile {

void TextWriter::put(const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  const char* end = p + n;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (lf == nullptr) {
      buf_.append(p, end);
      return;
    }
    buf_.append(p, lf);
    buf_ += "\r\n";
    p = lf + 1;
  }
}

void TextWriter::puts(const char* s, std::size_t max) {
  put(s, strnlen(s, max));
}

void TextReader::assign(std::string_view raw) {
  data_ = raw.substr(0, std::min(raw.find(static_cast<char>(con::kEndOfData)), raw.size()));
  pos_ = 0;
}

bool TextReader::at_end() const {
  for (std::size_t i = pos_; i < data_.size(); ++i)
    if (data_[i] != '\r') return false;
  return true;
}

std::size_t TextReader::read(void* dest, std::size_t n) {
  char* d = static_cast<char*>(dest);
  std::size_t got = 0;
  while (got < n && pos_ < data_.size()) {
    const char* p = data_.data() + pos_;
    std::size_t span = std::min(n - got, data_.size() - pos_);
    const void* cr = std::memchr(p, '\r', span);
    std::size_t k = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - p) : span;
    std::memcpy(d + got, p, k);
    got += k;
    pos_ += cr ? k + 1 : k;
  }
  return got;
}

std::size_t TextReader::gets(char* dest, std::size_t size) {
  if (size < 2 || at_end()) return 0;
  std::size_t got = 0;
  while (got + 1 < size && pos_ < data_.size()) {
    char ch = data_[pos_++];
    if (ch == '\r') continue;
    dest[got++] = ch;
    if (ch == '\n') break;
  }
  dest[got] = '\0';
  return got;
}

bool TextReader::line(std::string_view* out) {
  if (at_end()) return false;
  const char* p = data_.data() + pos_;
  std::size_t left = data_.size() - pos_;
  const void* lf = std::memchr(p, '\n', left);
  std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - p) : left;
  pos_ += lf ? len + 1 : len;
  const char* cr = static_cast<const char*>(std::memchr(p, '\r', len));
  if (cr == nullptr) {
    *out = std::string_view(p, len);
  } else if (cr == p + len - 1) {  // the usual CR LF end
    *out = std::string_view(p, len - 1);
  } else {
    scratch_.assign(p, len);
    scratch_.erase(std::remove(scratch_.begin(), scratch_.end(), '\r'), scratch_.end());
    *out = scratch_;
  }
  return true;
}

}  // namespace logfile
