#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace report {

namespace {

// Far more than any report: 498 bytes of records, three short strings, 400 lines of 29 bytes.
constexpr std::size_t kMaxFileBytes = 1 << 20;

struct Bytes {
  std::string data;
  int error = 0;  // errno of the failed call
  bool too_large = false;
  bool not_regular = false;  // a pipe, socket or device: no report file, and it may never end
};

Bytes read_all(const std::string& path) {
  Bytes b;
  // Opened without waiting, so that a pipe without a writer cannot hold the command up; only a regular
  // file is then read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    b.error = errno;
    return b;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    b.error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    b.error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    b.not_regular = true;
  }
  if (b.error != 0 || b.not_regular) {
    ::close(fd);
    return b;
  }
  char buf[1 << 14];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      b.error = errno;
      break;
    }
    if (n == 0) break;
    if (b.data.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
      b.too_large = true;
      break;
    }
    b.data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return b;
}

}  // namespace

ReportFile decode_report(const std::string& path, std::string_view bytes, const logfile::Key& key) {
  ReportFile r;
  r.path = path;
  r.decoded = logfile::decode(bytes, key);
  const logfile::Decoded& d = r.decoded;
  static constexpr const char* kEntryNames[] = {"the call sign", "the claimed points", "the position number"};
  if (d.record_bytes < logfile::kRecordsSize) {
    r.fault = ReadFault::cut_in_records;
    r.reason = "ends inside the member records (" + std::to_string(d.record_bytes) + " of " +
               std::to_string(logfile::kRecordsSize) + " bytes)";
  } else if (d.entries < 3) {
    r.fault = ReadFault::cut_in_entries;
    r.reason = std::string("ends inside the entry strings (before ") +
               kEntryNames[d.entries < 0 ? 0 : d.entries] + ")";
  } else if (d.fault == logfile::Fault::other_key) {
    r.fault = ReadFault::other_key;
    r.reason = "written with another key";
  }
  return r;
}

ReportFile read_report(const std::string& path, const logfile::Key& key) {
  Bytes b = read_all(path);
  if (b.error == 0 && !b.too_large && !b.not_regular) return decode_report(path, b.data, key);
  ReportFile r;
  r.path = path;
  r.fault = b.error == ENOENT ? ReadFault::missing : ReadFault::unreadable;
  r.reason = b.too_large ? "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB, so no report file"
             : b.not_regular ? "not a regular file"
                             : std::strerror(b.error);
  return r;
}

std::string fault_line(const ReportFile& file) {
  return "logbook-report: " + file.path + ": " + file.reason;
}

}  // namespace report
