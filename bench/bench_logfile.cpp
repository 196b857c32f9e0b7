// Saving and loading a full log of 400 lines, each beside its floor measured in the same run on the same
// bytes: for saving, one write of the whole file to a temporary, fsync and rename; for loading, one read of
// the whole file. Targets: saving within 1.5 times its floor, loading within 2 times.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/alloc.h"
#include "logbook/entry.h"
#include "logbook/log.h"
#include "logbook/log_file.h"
#include "logbook/startup.h"
#include "logbook/team.h"

namespace {

using namespace logbook;
using Clock = std::chrono::steady_clock;

double micros(const std::function<void()>& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void setup_log() {
  reset_run_state();
  if (!allocate_run_data()) std::abort();
  std::strcpy(g_entry.call, "Call sign     - RK3A ");
  std::strcpy(g_entry.points, "Claimed points - 400 ");
  std::strcpy(g_entry.position, "Position number - 7 ");
  std::strcpy(g_team.members[0]->full_name, "Ivanov Ivan Ivanovich");
  std::strcpy(g_team.members[0]->birth_date, "12.05.80");
  for (int i = 0; i < kMaxLines; ++i) {
    g_log.lines[i] = static_cast<log_line*>(con::zalloc(sizeof(log_line)));
    std::snprintf(g_log.lines[i]->s, 28, "%03d %02d%02d UA%d%c 599%03d 599%03d", (i + 1) % 1000,
                  (i / 60) % 24, i % 60, i % 10, 'A' + i % 26, (i * 7) % 1000, i % 1000);
  }
  g_log.count = kMaxLines;
}

void floor_save(const std::string& bytes) {
  int fd = ::open("floor.tmp", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::fsync(fd);
  ::close(fd);
  ::rename("floor.tmp", "floor.log");
}

void floor_load(std::string& buf) {
  int fd = ::open("RK3A.log", O_RDONLY);
  if (fd < 0 || ::read(fd, buf.data(), buf.size()) != static_cast<ssize_t>(buf.size())) std::abort();
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  int saves = argc > 1 ? std::atoi(argv[1]) : 200;
  int loads = argc > 2 ? std::atoi(argv[2]) : 5000;
  char tmpl[] = "/tmp/bench_logfile.XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) return 1;
  std::filesystem::current_path(tmpl);
  setup_log();

  if (!savelog().saved()) return 1;
  std::FILE* f = std::fopen("RK3A.log", "rb");
  std::string bytes(static_cast<std::size_t>(std::filesystem::file_size("RK3A.log")), '\0');
  if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 1;
  std::fclose(f);

  // Interleaved, so that both sides of each pair see the same disk and cache.
  std::vector<double> save_t, save_floor, load_t, load_floor;
  for (int i = 0; i < saves; ++i) {
    g_log.unsaved = 1;
    save_t.push_back(micros([] { savelog(); }));
    save_floor.push_back(micros([&] { floor_save(bytes); }));
  }
  std::string buf(bytes.size(), '\0');
  for (int i = 0; i < loads; ++i) {
    allfree(g_log.count);
    g_log.count = 0;
    load_t.push_back(micros([] { loadlog(); }));
    load_floor.push_back(micros([&] { floor_load(buf); }));
  }
  if (g_log.count != kMaxLines) return 1;

  double s = median(save_t), sf = median(save_floor), l = median(load_t), lf = median(load_floor);
  std::printf("bench_logfile: %zu-byte file of %d lines (medians of %d saves, %d loads)\n", bytes.size(),
              kMaxLines, saves, loads);
  std::printf("  save %9.1f us   floor %9.1f us   ratio %.2f  (target 1.5) %s\n", s, sf, s / sf,
              s / sf <= 1.5 ? "ok" : "OVER");
  std::printf("  load %9.1f us   floor %9.1f us   ratio %.2f  (target 2.0) %s\n", l, lf, l / lf,
              l / lf <= 2.0 ? "ok" : "OVER");

  allfree(g_log.count);
  for (void* p : {static_cast<void*>(g_log.lines), static_cast<void*>(g_team.members[0]),
                  static_cast<void*>(g_team.members[1]), static_cast<void*>(g_team.members[2]),
                  static_cast<void*>(g_entry.call), static_cast<void*>(g_entry.points),
                  static_cast<void*>(g_entry.position)})
    con::zfree(p);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(tmpl);
  return 0;
}
