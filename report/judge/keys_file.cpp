#include "report/judge/keys_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "logfile/key.h"
#include "report/config_text.h"

namespace report::judge {

namespace {

constexpr std::size_t kMaxKeysFile = 1 << 20;  // far more than the reports of any contest need

bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

KeysFile parse_keys(std::string_view text, const std::string& path) {
  KeysFile out;
  const std::string shown = base::shown_name(path);
  std::map<std::string, int> first_line;
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    if (trimmed(line).empty() || line.front() == '#') continue;
    const std::string where = base::format(_("%s line %zu"), shown.c_str(), static_cast<std::size_t>(number));
    // The name up to its first blank and the key after it, each by the config file's quoting rule: a
    // backslash before a blank keeps that blank ("RK3A\ club.log", a key "\ wErTyUi").
    const std::size_t gap = word_end(line);
    std::string name = quoted_value(line.substr(0, gap));
    std::string key = quoted_value(line.substr(gap));
    if (key.empty()) {
      out.error = where + _(": a file name without a key (\"FILE-NAME KEY\")");
      return out;
    }
    if (auto [at, fresh] = first_line.emplace(name, number); !fresh) {
      out.error = where + ": " +
                  base::format(_("%s is given a key already on line %zu"), base::shown_name(name).c_str(),
                               static_cast<std::size_t>(at->second));
      return out;
    }
    const std::string source =
        base::format(_("given for %s in %s"), base::shown_name(name).c_str(), where.c_str());
    // The refusal without the program's name: whoever prints it gives that once.
    logfile::KeyChoice choice = logfile::choose_key(nullptr, key.c_str(), "", source.c_str());
    if (!choice.error.empty()) {
      std::string_view why = choice.error;
      if (why.substr(0, 2) == ": ") why.remove_prefix(2);
      // Its closing stop too: the caller goes on with "; nothing written".
      while (!why.empty() && (why.back() == '\n' || why.back() == '.')) why.remove_suffix(1);
      out.error = std::string(why);
      return out;
    }
    out.keys.emplace(name, choice.key);
  }
  return out;
}

KeysFile read_keys_file(const std::string& path) {
  KeysFile out;
  const std::string shown = base::shown_name(path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    out.error = shown + ": " + std::strerror(errno);
    return out;
  }
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) != 0) {
    out.error = shown + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    out.error = shown + ": " + _("not a regular file");
  } else if (static_cast<std::size_t>(st.st_size) > kMaxKeysFile) {
    out.error =
        shown + ": " +
        base::format(_("larger than a keys file can be (%lld bytes)"), static_cast<long long>(st.st_size));
  } else {
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < text.size()) {
      ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        out.error = shown + ": " + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    text.resize(got);
  }
  ::close(fd);
  if (!out.error.empty()) return out;
  return parse_keys(text, path);
}

}  // namespace report::judge
