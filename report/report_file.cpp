#include "report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "base/messages.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "logfile/report_form.h"

namespace report {

namespace {

using logfile::kMaxFileBytes;
// Room for a full report: the bytes of one stay on the stack, read with no allocation and no copy.
constexpr std::size_t kSmallFile = 1 << 14;

struct Bytes {
  std::string_view data;  // in the caller's small buffer or in `large`
  int error = 0;          // errno of the failed call
  bool too_large = false;
  bool not_regular = false;  // a pipe, socket or device: no report file, and it may never end
};

// Reads fd whole: into `small` while it fits, else on into `large`. A named file must be a regular one;
// standard input may also be a pipe or a terminal, read to its end. A read of a regular file that comes
// back short with the bytes fstat counted is taken as the end, which saves the read that would find it (a
// file that grows meanwhile may or may not give its new bytes either way).
Bytes read_fd(int fd, bool standard_input, char (&small)[kSmallFile], std::string& large) {
  Bytes b;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    b.error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    b.error = EISDIR;
  } else if (!S_ISREG(st.st_mode) && !standard_input) {
    b.not_regular = true;
  }
  if (b.error != 0 || b.not_regular) return b;
  // Only a regular file's size tells where it ends.
  const std::size_t size = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : SIZE_MAX;
  char* buf = small;
  std::size_t room = kSmallFile, got = 0;
  for (;;) {
    if (got == room) {
      large.resize(std::min(2 * room, kMaxFileBytes + 1));
      if (buf == small) std::memcpy(large.data(), small, got);
      buf = large.data();
      room = large.size();
    }
    ssize_t n = ::read(fd, buf + got, room - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      b.error = errno;
      break;
    }
    if (n == 0) break;
    const bool short_read = static_cast<std::size_t>(n) < room - got;
    got += static_cast<std::size_t>(n);
    if (got > kMaxFileBytes) {
      b.too_large = true;
      break;
    }
    if (short_read && got == size) break;
  }
  b.data = std::string_view(buf, got);
  return b;
}

Bytes read_all(const std::string& path, char (&small)[kSmallFile], std::string& large) {
  if (path == kStandardInput) return read_fd(STDIN_FILENO, true, small, large);
  // Opened without waiting, so that a pipe without a writer cannot hold the command up; only a regular
  // file is then read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    Bytes b;
    b.error = errno;
    return b;
  }
  Bytes b = read_fd(fd, false, small, large);
  ::close(fd);
  return b;
}

}  // namespace

ReportFile decode_report(const std::string& path, std::string_view bytes, const logfile::Key& key) {
  ReportFile r;
  r.path = path;
  r.decoded = logfile::decode(bytes, key);
  const logfile::Decoded& d = r.decoded;
  static constexpr const char* kCutBefore[] = {
      N_("ends inside the entry strings (before the call sign)"),
      N_("ends inside the entry strings (before the claimed points)"),
      N_("ends inside the entry strings (before the position number)")};
  using base::Phrase;
  using base::Tr;
  if (!logfile::holds_a_report(bytes, d)) {
    r.fault = ReadFault::not_a_report;
    r.reason = bytes.empty()
                   ? Phrase([](const Tr& tr) -> std::string { return tr("not a report file (empty)"); })
                   : Phrase([](const Tr& tr) -> std::string {
                       return tr(
                           "not a report file (no member records and entry strings where logbook "
                           "writes them)");
                     });
  } else if (d.record_bytes < logfile::kRecordsSize) {
    r.fault = ReadFault::cut_in_records;
    r.reason = Phrase([bytes = d.record_bytes](const Tr& tr) {
      return base::format(tr("ends inside the member records (%zu of %zu bytes)"),
                          static_cast<std::size_t>(bytes), static_cast<std::size_t>(logfile::kRecordsSize));
    });
  } else if (d.entries < 3) {
    r.fault = ReadFault::cut_in_entries;
    r.reason = Phrase([msgid = kCutBefore[d.entries < 0 ? 0 : d.entries]](const Tr& tr) -> std::string {
      return tr(msgid);
    });
  } else if (d.fault == logfile::Fault::other_key) {
    r.fault = ReadFault::other_key;
    r.reason = Phrase([](const Tr& tr) -> std::string { return tr("written with another key"); });
  }
  return r;
}

ReportFile read_report(const std::string& path, const logfile::Key& key) {
  char small[kSmallFile];
  std::string large;
  Bytes b = read_all(path, small, large);
  if (b.error == 0 && !b.too_large && !b.not_regular) return decode_report(path, b.data, key);
  ReportFile r;
  r.path = path;
  r.fault = b.error == ENOENT ? ReadFault::missing : ReadFault::unreadable;
  r.reason = base::Phrase([error = b.error, too_large = b.too_large,
                           not_regular = b.not_regular](const base::Tr& tr) -> std::string {
    if (too_large)
      return base::format(tr("larger than %zu MiB, so no report file"),
                          static_cast<std::size_t>(kMaxFileBytes >> 20));
    if (not_regular) return tr("not a regular file");
    return tr.system_error(error);
  });
  return r;
}

FileBytes read_bytes(const std::string& path) {
  char small[kSmallFile];
  std::string large;
  Bytes b = read_all(path, small, large);
  FileBytes out;
  if (b.error == 0 && !b.too_large && !b.not_regular) {
    out.bytes = std::string(b.data);
    return out;
  }
  out.missing = b.error == ENOENT;
  out.reason = b.too_large
                   ? base::format(_("larger than %zu MiB"), static_cast<std::size_t>(kMaxFileBytes >> 20))
               : b.not_regular ? _("not a regular file")
                               : std::strerror(b.error);
  return out;
}

std::string fault_line(const ReportFile& file) {
  return "logbook-report: " +
         (file.path == kStandardInput ? std::string(_("standard input")) : base::shown_name(file.path)) +
         ": " + file.reason.in(base::Tr::locale());
}

}  // namespace report
