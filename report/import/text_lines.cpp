#include "report/import/text_lines.h"

#include <cstdint>
#include <cstring>

#include "base/ascii.h"

namespace report::import {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

char to_upper(char c) {
  return con::is_lower(static_cast<unsigned char>(c)) ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_upper(c);
  return out;
}

bool same_upper(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_upper(a[i]) != upper[i]) return false;
  return true;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_upper(a[i]) != to_upper(b[i])) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

namespace {

// Whether c parts words: a blank, a tab or a CR, and a comma when Commas. Most bytes of a line are
// above the blank, so one comparison settles them.
template <bool Commas>
bool parts(char c) {
  if (static_cast<unsigned char>(c) > ' ') return Commas && c == ',';
  return c == ' ' || c == '\t' || c == '\r';
}

template <bool Commas>
Words words_of(std::string_view s) {
  Words out;
  const char* p = s.data();
  const char* const end = p + s.size();
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
  for (;;) {
    // Columns are padded with runs of blanks: eight at a time while they last.
    for (std::uint64_t eight; end - p >= 8 && (std::memcpy(&eight, p, 8), eight == kEightBlanks);) p += 8;
    while (p != end && parts<Commas>(*p)) ++p;
    if (p == end) return out;
    const char* start = p;
    while (p != end && !parts<Commas>(*p)) ++p;
    if (out.count < Words::kKept)
      out.kept[out.count] = std::string_view(start, static_cast<std::size_t>(p - start));
    ++out.count;
  }
}

}  // namespace

Words words(std::string_view s, bool commas) {
  return commas ? words_of<true>(s) : words_of<false>(s);
}

std::size_t count_lines_ends(std::string_view s) {
  std::size_t n = 0;
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p != end) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (hit == nullptr) break;
    ++n;
    p = static_cast<const char*>(hit) + 1;
  }
  return n;
}

}  // namespace report::import
