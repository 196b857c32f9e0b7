#include "report/config_text.h"

#include <map>

#include "base/messages.h"
#include "base/text_format.h"

namespace report {

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string quoted_value(std::string_view text) {
  std::string out;
  std::size_t kept = 0;  // out's length up to its last character that is no dropped blank
  std::size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  for (; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && blank(text[i + 1])) {
      out += text[++i];
      kept = out.size();
      continue;
    }
    out += text[i];
    if (!blank(text[i])) kept = out.size();
  }
  out.resize(kept);
  return out;
}

std::optional<bool> switch_value(std::string_view value) {
  std::string lower(value);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* yes : {"true", "yes", "on", "1"})
    if (lower == yes) return true;
  for (const char* no : {"false", "no", "off", "0"})
    if (lower == no) return false;
  return std::nullopt;
}

std::size_t word_end(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && blank(text[i + 1]))
      ++i;
    else if (blank(text[i]))
      return i;
  }
  return text.size();
}

ConfigText parse_config_text(std::string_view text) {
  ConfigText out;
  std::map<std::string, int> sections;  // where each began
  std::string section;
  int number = 0;
  auto refuse = [&](const std::string& why) {
    out.entries.clear();
    out.error = base::format(_("line %d: %s"), number, why.c_str());
    return out;
  };
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.find('\0') != std::string_view::npos)
      return refuse(_("a NUL byte, which no value on a command line can hold"));
    std::string_view line = trimmed(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return refuse(_("a section's name ends with ]"));
      std::string name(trimmed(line.substr(1, line.size() - 2)));
      if (name.empty()) return refuse(_("[] names no section"));
      if (auto [at, fresh] = sections.emplace(name, number); !fresh)
        return refuse(base::format(_("[%s] again; it began on line %d: give each section once"), name.c_str(),
                                   at->second));
      section = name;
      continue;
    }
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return refuse(_("neither [SECTION] nor NAME = VALUE"));
    std::string name(trimmed(line.substr(0, eq)));
    if (name.empty()) return refuse(_("a value without a name"));
    // The value from the raw line, so that a blank kept with \ at its end stays.
    std::string_view after = raw.substr(raw.find('=') + 1);
    out.entries.push_back({section, name, quoted_value(after), number});
  }
  return out;
}

}  // namespace report
