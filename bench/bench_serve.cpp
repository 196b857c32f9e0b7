// The log robot on loopback: the real logbook-report serve as a child process, uploads of a 400-line
// report through cpp-httplib's client, each answered only once check has run and the file and its row are
// on disk (fsync, commit). Reports the median and 99th-percentile time of one upload from one client, and
// the uploads per second that several clients reach together.
//
//   bench_serve [UPLOADS] [CLIENTS]     (default: 500 uploads, 8 clients)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/serve/serve_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

// A full log: 400 contact lines with a sound relay chain, team number n.
std::string full_report(int n) {
  logfile::Report r = report_test::team({});
  char call[8];
  std::snprintf(call, sizeof call, "B%03d", n % 1000);
  r.position = std::string(con::cp866("Номер позиции   - ")) + std::to_string(1 + n / 1000 % 35);
  r.call = std::string(con::cp866("Позывной      - ")) + call + " ";
  int received = 1;
  for (int i = 1; i <= 400; ++i) {
    char line[40];
    int sent_from = i == 1 ? 0 : received;
    std::snprintf(line, sizeof line, "%03d %02d%02d RK%02d %06d %03d%03d", i % 1000, 12 + i / 60 % 12, i % 60,
                  i % 100, (i * 7 % 1000) * 1000 + i % 1000, sent_from % 1000, i % 1000);
    received = i * 7 % 1000;
    r.lines.push_back(report_test::line(line));
  }
  r.rezult = std::string(con::cp866("Заявлено очков - ")) + "400";
  return report_test::file_bytes(r);
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  int uploads = argc > 1 ? std::atoi(argv[1]) : 500;
  int clients = argc > 2 ? std::atoi(argv[2]) : 8;
  if (uploads < 1 || clients < 1) {
    std::fprintf(stderr, "usage: bench_serve [UPLOADS] [CLIENTS]\n");
    return 2;
  }
  report_test::TempDir dir;
  serve_test::Server server((dir.path() / "data").string(), {"--uploads-per-minute", "0"});
  if (!server.running()) {
    std::fprintf(stderr, "bench_serve: the server did not start:\n%s", server.err().c_str());
    return 1;
  }
  std::vector<std::string> files;
  for (int i = 0; i < 2 * uploads; ++i) files.push_back(full_report(i));  // each file new to the robot

  // One client, one upload after the other: the time of each.
  std::vector<double> times;
  for (int i = 0; i < uploads; ++i) {
    auto start = Clock::now();
    auto res = server.upload(files[static_cast<std::size_t>(i)]);
    times.push_back(ms(Clock::now() - start));
    if (!res || res->status != 200) {
      std::fprintf(stderr, "bench_serve: upload %d failed\n", i);
      return 1;
    }
  }
  std::sort(times.begin(), times.end());
  double median = times[times.size() / 2];
  double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];

  // Several clients at once: uploads per second over all of them.
  std::vector<std::thread> threads;
  std::vector<int> failed(static_cast<std::size_t>(clients), 0);
  auto start = Clock::now();
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      for (int i = c; i < uploads; i += clients) {
        auto res = server.upload(files[static_cast<std::size_t>(uploads + i)]);
        if (!res || res->status != 200) ++failed[static_cast<std::size_t>(c)];
      }
    });
  for (std::thread& t : threads) t.join();
  double seconds = ms(Clock::now() - start) / 1000;
  int failures = 0;
  for (int f : failed) failures += f;
  server.stop();
  std::printf(
      "bench_serve: %d uploads of a 400-line report (%zu bytes), checked and on disk before the receipt\n",
      uploads, files[0].size());
  std::printf("  1 client:   median %.2f ms, p99 %.2f ms per upload\n", median, p99);
  std::printf("  %d clients: %.0f uploads per second (%d failed)\n", clients, uploads / seconds, failures);
  return failures == 0 ? 0 : 1;
}
