// logbook-report check over 1,000 report files of 400 lines, beside its floor measured in the same run on
// the same files: opening and reading every file's bytes. check is timed in process (read, decode, every
// finding, the printed text) and as the real binary over all files, its output read through a pipe, in the
// C locale and in Russian (LANG=ru_RU.UTF-8: every message through the catalogue). Targets: within 3 times
// the floor, under a second in all, and Russian within 1.1 times the C locale.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "logfile/key.h"
#include "report/check.h"
#include "report/cmd_check.h"
#include "report/report_file.h"
#include "tests/report/report_builder.h"
#include "tests/report/run_report.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 1000;
constexpr int kLines = 400;

double millis(const std::function<void()>& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double best_of(int runs, const std::function<void()>& f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, millis(f));
  return best;
}

// A team's full log: 400 contacts with a sound relay chain over four hours, calls from 1,000 teams.
std::string report_bytes(int team, std::mt19937& rng) {
  logfile::Report r = report_test::team({}, kLines);
  char call[8];
  std::snprintf(call, sizeof call, "R%03d ", team);
  r.call.replace(logfile::kCallValue, 5, call);
  std::uniform_int_distribution<int> other(0, kFiles - 1), digits(0, 999);
  int received_tail = 1, serial = 0;
  for (int i = 0; i < kLines; ++i) {
    int minutes = 12 * 60 + i * 36 / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%03d %02d%02d R%03d %03d%03d %03d%03d", i + 1, minutes / 60,
                  minutes % 60, other(rng), digits(rng), digits(rng), received_tail, (serial + 1) % 1000);
    r.lines.push_back(report_test::line(text));
    received_tail = std::atoi(text + 17);
    serial = (serial + 1) % 1000;
  }
  return report_test::file_bytes(r);
}

std::size_t read_floor(const std::vector<std::string>& paths) {
  std::size_t total = 0;
  char buf[1 << 14];
  for (const std::string& p : paths) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) std::abort();
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) total += static_cast<std::size_t>(n);
    ::close(fd);
  }
  return total;
}

std::size_t decode_all(const std::vector<std::string>& paths, const logfile::Key& key) {
  std::size_t lines = 0;
  for (const std::string& p : paths) lines += report::read_report(p, key).decoded.report.lines.size();
  return lines;
}

std::size_t check_all(const std::vector<std::string>& paths, const logfile::Key& key) {
  std::size_t out = 0;
  for (const std::string& p : paths) {
    report::ReportFile f = report::read_report(p, key);
    if (f.fault != report::ReadFault::none) std::abort();
    const logfile::Report& r = f.decoded.report;
    std::vector<report::Finding> findings = report::check_report(f.decoded, {});
    out += report::format_findings(p, findings, r.lines.size(), report::count_contacts(r)).size();
  }
  return out;
}

int run_binary(const std::vector<std::string>& paths, const char* lang = "C") {
  std::vector<std::string> args = {"check"};
  args.insert(args.end(), paths.begin(), paths.end());
  report_test::RunOptions options;
  options.env["LANG"] = lang;
  return report_test::run_report(args, options).status;
}

}  // namespace

int main() {
  report_test::TempDir tmp;
  const fs::path& dir = tmp.path();
  if (dir.empty()) return 1;
  std::mt19937 rng(11);
  std::vector<std::string> paths;
  std::size_t bytes = 0;
  for (int t = 0; t < kFiles; ++t) {
    std::string b = report_bytes(t, rng);
    bytes += b.size();
    paths.push_back(tmp.put("R" + std::to_string(t) + ".log", b));
  }
  logfile::Key key = logfile::key_of(logfile::kBuiltinKey);
  std::size_t sink = read_floor(paths) + check_all(paths, key);  // warm the page cache and the allocator
  double floor = best_of(5, [&] { sink += read_floor(paths); });
  double decoding = best_of(5, [&] { sink += decode_all(paths, key); });
  double in_process = best_of(5, [&] { sink += check_all(paths, key); });
  int status = 0;
  // The two locales in turn, so that the machine's load falls on both alike.
  int russian_status = 0;
  double binary = 1e300, russian = 1e300;
  for (int i = 0; i < 7; ++i) {
    binary = std::min(binary, millis([&] { status = run_binary(paths); }));
    russian = std::min(russian, millis([&] { russian_status = run_binary(paths, "ru_RU.UTF-8"); }));
  }
  std::printf("bench_report_check: %d files x %d lines, %.1f MB\n", kFiles, kLines, bytes / 1e6);
  std::printf("  floor: open and read every file      %7.1f ms\n", floor);
  std::printf("  read and decode every file           %7.1f ms  %5.2f x floor\n", decoding, decoding / floor);
  std::printf("  check in process (and its text)      %7.1f ms  %5.2f x floor  (target 3x)\n", in_process,
              in_process / floor);
  std::printf(
      "  logbook-report check, the binary     %7.1f ms  %5.2f x floor  (target under 1000 ms; status %d)\n",
      binary, binary / floor, status);
  std::printf(
      "  the same in Russian (ru_RU.UTF-8)    %7.1f ms  %5.2f x the C locale  (target 1.1x; status %d)\n",
      russian, russian / binary, russian_status);
  if (sink == 0) std::printf("  (no output)\n");
  return 0;
}
