#include "report/import/text_lines.h"

#include "base/ascii.h"

namespace report::import {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

std::string upper_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (con::is_lower(static_cast<unsigned char>(c))) c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool same_upper(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto c = static_cast<unsigned char>(a[i]);
    if ((con::is_lower(c) ? static_cast<char>(c - 'a' + 'A') : a[i]) != upper[i]) return false;
  }
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

Words words(std::string_view s, bool commas) {
  Words out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (blank(s[i]) || (commas && s[i] == ','))) ++i;
    std::size_t start = i;
    while (i < s.size() && !blank(s[i]) && !(commas && s[i] == ',')) ++i;
    if (i > start) {
      if (out.count < Words::kKept) out.kept[out.count] = s.substr(start, i - start);
      ++out.count;
    }
  }
  return out;
}

}  // namespace report::import
