#include "report/judge/inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "base/ascii.h"
#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "report/cp866_text.h"
#include "report/judge/cabrillo_input.h"

namespace report::judge {

namespace {

namespace fs = std::filesystem;

// A judge input's name: a report file (.log) or a Cabrillo log (.cbr, or .log too).
bool log_name(const std::string& name) {
  if (name.size() < 5) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext)
    if (con::is_upper(static_cast<unsigned char>(c))) c = static_cast<char>(c - 'A' + 'a');
  return ext == ".log" || ext == ".cbr";
}

std::string upper(std::string s) {
  for (char& c : s)
    if (con::is_lower(static_cast<unsigned char>(c))) c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string call_from_name(const std::string& path) {
  std::string stem = fs::path(path).filename().string();
  if (log_name(stem)) stem.resize(stem.size() - 4);
  return upper(std::string(logfile::trim_right(std::string_view(stem).substr(0, 4))));
}

// Why a *.log entry of a directory is no report file to read: "" for a regular file (also through a
// symbolic link), else what it is.
std::string not_a_report(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    struct stat link {};
    if (errno == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      return _("a symbolic link to nothing");
    return std::strerror(errno);
  }
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISDIR(st.st_mode)) return _("a directory");
  if (S_ISFIFO(st.st_mode)) return _("a FIFO");
  if (S_ISSOCK(st.st_mode)) return _("a socket");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return _("a device");
  return _("not a regular file");
}

}  // namespace

ReportPaths report_paths(const std::vector<std::string>& args) {
  ReportPaths out;
  std::set<std::pair<dev_t, ino_t>> seen_files;
  std::set<std::string> seen_paths;
  auto add = [&](const std::string& path, const std::string& published) {
    struct stat st {};
    bool fresh = ::stat(path.c_str(), &st) == 0 ? seen_files.insert({st.st_dev, st.st_ino}).second
                                                : seen_paths.insert(path).second;
    if (fresh) {
      out.files.push_back(path);
      out.published_names[path] = published;
    }
  };
  for (const std::string& arg : args) {
    std::error_code ec;
    if (!fs::is_directory(arg, ec)) {
      add(arg, arg);  // read_report says what is wrong with it
      continue;
    }
    std::vector<std::string> names;
    fs::directory_iterator it(arg, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      if (!log_name(it->path().filename().string())) continue;
      if (std::string why = not_a_report(it->path().string()); why.empty()) {
        names.push_back(it->path().string());
      } else {
        out.skipped.push_back(it->path().string());
        out.problems.push_back("logbook-report: " + base::shown_name(it->path().string()) + ": " + why +
                               _("; skipped"));
      }
    }
    if (ec) {
      out.problems.push_back("logbook-report: " + base::shown_name(arg) + ": " + ec.message());
      continue;
    }
    if (names.empty())
      out.problems.push_back("logbook-report: " + base::shown_name(arg) + ": " +
                             _("no .log or .cbr file in this directory"));
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) add(n, fs::path(n).filename().string());
  }
  return out;
}

namespace {

// Whether a file name's stem can be a team's call sign.
bool is_call_sign(std::string_view s) {
  bool letter = false, digit = false;
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    letter |= con::is_letter(b);
    digit |= con::is_digit(b);
    if (!con::is_letter(b) && !con::is_digit(b)) return false;
  }
  return s.size() >= 3 && s.size() <= 4 && letter && digit;
}

}  // namespace

Team team_of(const ReportFile& file, base::Phrase* note) {
  Team t;
  t.file = file.path;
  // The call sign string is the first entry string: a file cut further on still holds it.
  const bool has_entry = file.fault == ReadFault::none || file.fault == ReadFault::other_key ||
                         (file.fault == ReadFault::cut_in_entries && file.decoded.entries >= 1);
  if (has_entry) t.call = upper(std::string(logfile::team_call(file.decoded.report)));
  std::string stem = fs::path(file.path).filename().string();
  if (log_name(stem)) stem.resize(stem.size() - 4);
  if (file.fault != ReadFault::none) {
    t.reason = file.reason;
  } else if (!t.call.empty()) {
    t.report = file.decoded.report;
  } else if (is_call_sign(stem)) {
    t.call = upper(stem);
    t.report = file.decoded.report;
    if (note)
      *note = base::Phrase([call = t.call](const base::Tr& tr) {
        return base::format(tr("the entry holds no call sign: judged as %s, the call sign of its file name"),
                            call.c_str());
      });
  } else {
    t.reason =
        base::Phrase([](const base::Tr& tr) -> std::string { return tr("the entry holds no call sign"); });
  }
  if (t.call.empty()) t.call = call_from_name(file.path);
  return t;
}

std::vector<Team> read_teams(const std::vector<std::string>& files, const logfile::Key& key,
                             const std::function<void(std::size_t done)>& progress) {
  return read_teams(files, key, {}, progress).teams;
}

std::string key_name(const std::string& path) {
  return fs::path(path).filename().string();
}

ReadTeams read_teams(const std::vector<std::string>& files, const logfile::Key& key,
                     const std::map<std::string, logfile::Key>& keys,
                     const std::function<void(std::size_t done)>& progress) {
  ReadTeams out;
  out.teams.reserve(files.size());
  out.notes.reserve(files.size());
  for (const std::string& path : files) {
    auto own = keys.empty() ? keys.end() : keys.find(key_name(path));
    base::Phrase note;
    // A pipe or a device is refused there, unread.
    out.teams.push_back(read_team(path, own == keys.end() ? key : own->second, &note));
    out.notes.push_back(std::move(note));
    if (progress) progress(out.teams.size());
  }
  return out;
}

std::vector<std::string> same_team_reports(const std::vector<Team>& teams) {
  std::map<std::string, std::vector<std::size_t>> by_call;
  for (std::size_t t = 0; t < teams.size(); ++t)
    if (!teams[t].call.empty()) by_call[upper(teams[t].call)].push_back(t);
  std::vector<std::string> lines;
  for (const auto& [call, which] : by_call) {
    if (which.size() < 2) continue;
    std::string files;
    for (std::size_t i = 0; i < which.size(); ++i)
      files += (i == 0                  ? ""
                : i + 1 == which.size() ? _(" and ")
                                        : ", ") +
               base::shown_name(teams[which[i]].file);
    lines.push_back("logbook-report: " + base::format(_("%s are reports of the same team, %s"), files.c_str(),
                                                      cp866_to_utf8(call).c_str()));
  }
  return lines;
}

std::vector<NotJudged> keep_newest(ReadTeams& read) {
  std::map<std::string, std::vector<std::size_t>> by_call;
  for (std::size_t t = 0; t < read.teams.size(); ++t)
    if (!read.teams[t].call.empty()) by_call[upper(read.teams[t].call)].push_back(t);
  std::vector<bool> replaced(read.teams.size(), false);
  std::vector<NotJudged> out;
  for (const auto& [call, which] : by_call) {
    if (which.size() < 2) continue;
    // A report that cannot be read never replaces one that can: the newest readable one is judged.
    bool any_checked = false;
    for (std::size_t t : which) any_checked |= read.teams[t].checked();
    std::size_t newest = which.front();
    timespec newest_time{};
    for (std::size_t t : which) {
      if (any_checked && !read.teams[t].checked()) continue;
      struct stat st {};
      timespec m = ::stat(read.teams[t].file.c_str(), &st) == 0 ? st.st_mtim : timespec{};
      if (m.tv_sec > newest_time.tv_sec ||
          (m.tv_sec == newest_time.tv_sec && m.tv_nsec >= newest_time.tv_nsec)) {
        newest = t;
        newest_time = m;
      }
    }
    for (std::size_t t : which) {
      if (t == newest) continue;
      replaced[t] = true;
      const std::string kept = base::shown_name(read.teams[newest].file);
      out.push_back(
          {read.teams[t].file, read.teams[t].checked()
                                   ? base::Phrase([kept](const base::Tr& tr) {
                                       return base::format(tr("replaced by %s"), kept.c_str());
                                     })
                                   : base::Phrase([kept, why = read.teams[t].reason](const base::Tr& tr) {
                                       return base::format(tr("cannot be read (%s), so %s is judged"),
                                                           why.in(tr).c_str(), kept.c_str());
                                     })});
    }
  }
  ReadTeams kept;
  for (std::size_t t = 0; t < read.teams.size(); ++t) {
    if (replaced[t]) continue;
    kept.teams.push_back(std::move(read.teams[t]));
    kept.notes.push_back(std::move(read.notes[t]));
  }
  read = std::move(kept);
  return out;
}

}  // namespace report::judge
