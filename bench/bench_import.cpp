// Importing a 400-contact Cabrillo log beside reading the same log as a report file, in the same run on
// the same contacts. As a user meets it, the commands themselves: logbook-report import of the Cabrillo
// file (its report written to standard output) against logbook-report check of the report file (read,
// decoded and checked); target: the import within 2 times. In process, for the record: read_report of the
// report file against read_bytes and import_log of the Cabrillo file, and the ADIF file of the same
// contacts. The codec's decode is a tuned loop over 12 KB; the import takes 30 KB (ADIF: more) apart into
// words and fields, keeps each contact's columns as text and then fits them into the log's columns, so in
// process it stays several times the decode: reading the 30 KB file alone costs about what read_report
// does in all.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/cp866.h"
#include "logfile/codec.h"
#include "logfile/key.h"
#include "report/export/adif.h"
#include "report/export/cabrillo.h"
#include "report/export/contacts.h"
#include "report/import/import_log.h"
#include "report/report_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double median_micros(const std::function<void()>& f, int runs) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

extern "C" char** environ;

// One run of logbook-report with args, its output to /dev/null.
void run_command(std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string binary = LOGBOOK_REPORT_BINARY;
  argv.push_back(binary.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, binary.c_str(), &fa, nullptr, argv.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  // "cabrillo" or "adif": that import alone, the commands once (for a profiler).
  const std::string only = argc > 1 ? argv[1] : "";
  const logfile::Key key = logfile::key_of(logfile::kBuiltinKey);
  logfile::Report r;
  r.call = std::string(con::cp866("Позывной      - RK3A "));
  r.rezult = std::string(con::cp866("Заявлено очков - 400"));
  r.position = std::string(con::cp866("Номер позиции   - 0 "));
  for (int i = 0; i < 400; ++i) {
    char text[40];
    std::snprintf(text, sizeof text, "%03d %02d%02d U%c%d%c %03d%03d %03d%03d", i + 1, 10 + i / 60, i % 60,
                  'A' + i % 26, i % 10, 'A' + (i / 7) % 26, (i * 7) % 1000, i % 1000, (i * 3) % 1000, i + 1);
    logfile::Line l;
    std::copy(text, text + logfile::kLineLen, l.text.begin());
    r.lines.push_back(l);
  }
  report::ExportSettings s;
  s.date = *report::parse_date("2027-01-02");
  s.band = report::parse_band("80m");
  s.contest = "RU-TEAM";
  report::ExportLog log = report::export_log(r, s.date, 0);

  const std::string dir =
      std::filesystem::temp_directory_path() / ("bench-import-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  write(dir + "/RK3A.log", logfile::encode(r, key).bytes);
  write(dir + "/RK3A.cbr", report::cabrillo(r, log, s));
  write(dir + "/RK3A.adi", report::adif(log, s, 0));

  std::size_t sink = 0;
  const int runs = 2000;
  const double report_file = median_micros(
      [&] { sink += report::read_report(dir + "/RK3A.log", key).decoded.report.lines.size(); }, runs);
  auto import = [&](const char* name) {
    return median_micros(
        [&] {
          report::FileBytes b = report::read_bytes(dir + name);
          report::import::Imported im =
              report::import::import_log(b.bytes, std::nullopt, report::import::Refused::fail);
          if (im.report.lines.size() != 400) std::abort();
          sink += im.report.lines.size();
        },
        runs);
  };
  const double cabrillo = only == "adif" ? 0 : import("/RK3A.cbr");
  const double adif = only == "cabrillo" ? 0 : import("/RK3A.adi");
  const int command_runs = only.empty() ? 200 : 1;
  const double check_command = median_micros(
      [&] {
        run_command({"check", dir + "/RK3A.log"});
      },
      command_runs);
  const double import_command = median_micros(
      [&] {
        run_command({"import", "-o", "-", dir + "/RK3A.cbr"});
      },
      command_runs);
  std::filesystem::remove_all(dir);
  std::printf("logbook-report check RK3A.log:         %8.1f us\n", check_command);
  std::printf("logbook-report import -o - RK3A.cbr:   %8.1f us  (%.2fx; target 2x)\n", import_command,
              import_command / check_command);
  std::printf("in process: report file read and decoded: %8.1f us\n", report_file);
  std::printf("in process: Cabrillo import of the same log: %8.1f us  (%.2fx)\n", cabrillo,
              cabrillo / report_file);
  std::printf("in process: ADIF import of the same log:     %8.1f us  (%.2fx)\n", adif, adif / report_file);
  return sink > 0 && import_command <= 2 * check_command ? 0 : 1;
}
