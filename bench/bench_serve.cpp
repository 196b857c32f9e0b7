// The log robot on loopback: the real logbook-report serve as a child process, uploads of a 400-line
// report through cpp-httplib's client, each answered only once check has run and the file and its row are
// on disk (fsync, commit). Beside it a floor server on the same HTTP transport that only writes the file,
// fsyncs it and commits one row (WAL, synchronous FULL): what any robot that keeps its receipts must pay.
// Reports, for both, the median and 99th-percentile time of one upload from one client and the uploads per
// second that 8 and 20 clients reach together; then the robot's upload time while 50 slow and 50 idle
// clients hold connections, and the judges' page with 5,000 submissions.
//
//   bench_serve [UPLOADS]     (default: 500 uploads a run)
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "logfile/relay_chain.h"
#include "report/serve/http.h"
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
  int received = 0;
  for (int i = 1; i <= 400; ++i) {
    // Received, then Sent: the last three digits received on the line before and this line's serial.
    char line[40];
    int sent = i == 1 ? logfile::kFirstLineSent : (received % 1000) * 1000 + i % 1000;
    received = (i * 7 % 1000) * 1000 + (i + n) % 1000;
    std::snprintf(line, sizeof line, "%03d %02d%02d RK%02d %06d %06d", i % 1000, 12 + i / 60 % 12, i % 60,
                  i % 100, received, sent);
    r.lines.push_back(report_test::line(line));
  }
  r.rezult = std::string(con::cp866("Заявлено очков - ")) + "400";
  return report_test::file_bytes(r);
}

// A short report of team n (of 40), version v.
std::string report_of_team(int n, int v) {
  char call[8], line[40];
  std::snprintf(call, sizeof call, "T%03d", n);
  std::snprintf(line, sizeof line, "001 1200 RK3B %06d 000001", v % 1000000);
  return serve_test::report_of(call, {line});
}

double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Figures {
  double median = 0, p99 = 0, rate8 = 0, rate20 = 0;
  int failures = 0;
};

using Upload = std::function<bool(const std::string&)>;

// One client, one upload after the other: median and p99 of their times (ms).
std::pair<double, double> one_client(const Upload& upload, const std::vector<std::string>& files,
                                     int& failures) {
  std::vector<double> times;
  for (const std::string& f : files) {
    auto start = Clock::now();
    failures += !upload(f);
    times.push_back(ms(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)]};
}

// Several clients at once: uploads per second over all of them.
double many_clients(const Upload& upload, const std::vector<std::string>& files, int clients, int& failures) {
  std::vector<std::thread> threads;
  std::atomic<int> failed{0};
  auto start = Clock::now();
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      for (std::size_t i = static_cast<std::size_t>(c); i < files.size();
           i += static_cast<std::size_t>(clients))
        failed += !upload(files[i]);
    });
  for (std::thread& t : threads) t.join();
  failures += failed;
  return static_cast<double>(files.size()) / (ms(Clock::now() - start) / 1000);
}

Figures measure(const Upload& upload, const std::vector<std::string>& files, std::size_t uploads) {
  Figures f;
  auto slice = [&](std::size_t from) {
    return std::vector<std::string>(files.begin() + static_cast<long>(from),
                                    files.begin() + static_cast<long>(from + uploads));
  };
  std::tie(f.median, f.p99) = one_client(upload, slice(0), f.failures);
  f.rate8 = many_clients(upload, slice(uploads), 8, f.failures);
  f.rate20 = many_clients(upload, slice(2 * uploads), 20, f.failures);
  return f;
}

// The floor: the same transport; each upload's body written to a new file, fsynced, and one row committed.
class Floor {
 public:
  explicit Floor(const std::string& dir) : dir_(dir) {
    sqlite3_open((dir + "/floor.sqlite").c_str(), &db_);
    sqlite3_exec(
        db_,
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; CREATE TABLE rows (id INTEGER PRIMARY KEY, "
        "size INTEGER);",
        nullptr, nullptr, nullptr);
    report::serve::HttpServer::Hooks hooks;
    hooks.early = [](const report::serve::Request&) { return std::optional<report::serve::Response>(); };
    hooks.handler = [this](const report::serve::Request& req) { return store(req); };
    hooks.error_page = [](int status) {
      report::serve::Response r;
      r.status = status;
      return r;
    };
    hooks.log = [](const report::serve::Request&, const report::serve::Response&, std::chrono::microseconds) {
    };
    hooks.note = [](const std::string&, const std::string&) {};
    report::serve::Limits limits;
    limits.per_address = 1000;
    std::string why;
    http_ = report::serve::HttpServer::start("127.0.0.1", 0, limits, hooks, why);
  }
  ~Floor() {
    http_.reset();
    sqlite3_close(db_);
  }
  int port() const { return http_ ? http_->port() : 0; }

 private:
  report::serve::Response store(const report::serve::Request& req) {
    report::serve::Response r;
    std::string path = dir_ + "/" + std::to_string(next_++) + ".log";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = fd >= 0 &&
              ::write(fd, req.body.data(), req.body.size()) == static_cast<ssize_t>(req.body.size()) &&
              ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::string sql = "INSERT INTO rows (size) VALUES (" + std::to_string(req.body.size()) + ")";
      ok = ok && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    r.status = ok ? 200 : 500;
    r.content_type = "text/plain";
    r.body = "stored\n";
    return r;
  }
  std::string dir_;
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
  std::atomic<long> next_{0};
  std::unique_ptr<report::serve::HttpServer> http_;
};

Upload upload_to(int port) {
  return [port](const std::string& bytes) {
    httplib::Client c("127.0.0.1", port);
    httplib::MultipartFormDataItems items = {{"report", bytes, "RK3A.log", "application/octet-stream"}};
    auto res = c.Post("/upload", items);
    return res && res->status == 200;
  };
}

// 50 connections that send a byte of a request head every 5 s and 50 that send nothing, each opened
// again when the server ends it, from 127.0.0.1 while the measured client uploads from 127.0.0.2.
class Siege {
 public:
  explicit Siege(int port) : port_(port), thread_([this] { run(); }) {}
  ~Siege() {
    done_ = true;
    thread_.join();
  }

 private:
  void run() {
    std::vector<int> fds(100, -1);
    const std::string head = "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    auto next = Clock::now();
    std::size_t sent = 0;
    while (!done_) {
      bool tick = Clock::now() >= next;
      if (tick) next += std::chrono::seconds(5), ++sent;
      for (std::size_t i = 0; i < fds.size(); ++i) {
        char c;
        if (fds[i] >= 0 &&
            (::recv(fds[i], &c, 1, MSG_DONTWAIT) == 0 ||
             (i < 50 && tick && ::send(fds[i], &head[sent % head.size()], 1, MSG_NOSIGNAL) != 1))) {
          ::close(fds[i]);
          fds[i] = -1;
        }
        if (fds[i] < 0) fds[i] = serve_test::connect_from("127.0.0.1", port_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  int port_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

bool raw_upload(int port, const std::string& bytes) {
  int fd = serve_test::connect_from("127.0.0.2", port);
  if (fd < 0) return false;
  std::string request = serve_test::upload_request(bytes);
  bool ok =
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()) &&
      serve_test::read_all(fd, std::chrono::seconds(10)).rfind("HTTP/1.1 200", 0) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::printf(
        "usage: bench_serve [UPLOADS]\n"
        "Uploads UPLOADS 400-line reports (default 500) without errors, first to a floor server that only\n"
        "writes the file, fsyncs it and commits a row, then to logbook-report serve: 1 client, 8 and 20\n"
        "clients; then the robot under siege and its judges' page with 5,000 submissions. Run it on quiet\n"
        "cores (taskset -c ...), several times: the figures are wall-clock times on a shared disk.\n");
    return 0;
  }
  std::size_t uploads = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 500;
  if (uploads < 1) {
    std::fprintf(stderr, "usage: bench_serve [UPLOADS]\n");
    return 2;
  }
  report_test::TempDir dir;
  std::filesystem::create_directories(dir.path() / "floor");
  serve_test::Server server((dir.path() / "data").string(),
                            {"--uploads-per-minute", "0", "--connections-per-address", "1000",
                             "--judge-password-file", dir.put("pw", "pw\n")});
  if (!server.running()) {
    std::fprintf(stderr, "bench_serve: the server did not start:\n%s", server.err().c_str());
    return 1;
  }
  std::vector<std::string> files;
  for (std::size_t i = 0; i < 3 * uploads + 200; ++i) files.push_back(full_report(static_cast<int>(i)));

  Floor floor((dir.path() / "floor").string());
  Figures base = measure(upload_to(floor.port()), files, uploads);
  Figures robot = measure(upload_to(server.port()), files, uploads);

  // The robot under siege: one client's uploads while 100 connections are held.
  std::vector<double> times;
  int siege_failures = 0;
  {
    Siege siege(server.port());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (std::size_t i = 0; i < 100; ++i) {
      auto start = Clock::now();
      siege_failures += !raw_upload(server.port(), files[3 * uploads + i]);
      times.push_back(ms(Clock::now() - start));
    }
  }
  std::sort(times.begin(), times.end());

  // The judges' page with 5,000 submissions: 40 teams sending again and again.
  int page_failures = 0;
  {
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int c = 0; c < 20; ++c)
      threads.emplace_back([&, c] {
        auto up = upload_to(server.port());
        for (int i = c; i < 5000 - static_cast<int>(4 * uploads + 100); i += 20)
          failed += !up(report_of_team(i % 40, i));
      });
    for (std::thread& t : threads) t.join();
    page_failures = failed;
  }
  httplib::Client judge("127.0.0.1", server.port());
  judge.set_basic_auth("judge", "pw");
  std::vector<double> page_times;
  std::size_t page_bytes = 0;
  for (int i = 0; i < 20; ++i) {
    auto start = Clock::now();
    auto res = judge.Get("/judge/");
    page_times.push_back(ms(Clock::now() - start));
    if (!res || res->status != 200)
      ++page_failures;
    else
      page_bytes = res->body.size();
  }
  std::sort(page_times.begin(), page_times.end());
  server.stop();

  std::printf(
      "bench_serve: uploads of a 400-line report (%zu bytes); the robot checks it and keeps file, row and\n"
      "current/ on disk before the receipt; the floor writes and fsyncs the file and commits a row\n",
      files[0].size());
  std::printf("                       robot        floor        robot/floor\n");
  std::printf("  1 client median   %8.2f ms  %8.2f ms  %6.2fx\n", robot.median, base.median,
              robot.median / base.median);
  std::printf("  1 client p99      %8.2f ms  %8.2f ms  %6.2fx\n", robot.p99, base.p99, robot.p99 / base.p99);
  std::printf("  8 clients         %8.0f /s   %8.0f /s   %6.2fx behind\n", robot.rate8, base.rate8,
              base.rate8 / robot.rate8);
  std::printf("  20 clients        %8.0f /s   %8.0f /s   %6.2fx behind\n", robot.rate20, base.rate20,
              base.rate20 / robot.rate20);
  std::printf("  under siege (50 slow + 50 idle connections): median %.2f ms, p99 %.2f ms, max %.2f ms\n",
              times[times.size() / 2], times[times.size() * 99 / 100], times.back());
  std::printf("  judges' page with 5,000 submissions: %zu bytes, median %.2f ms\n", page_bytes,
              page_times[page_times.size() / 2]);
  int failures = robot.failures + base.failures + siege_failures + page_failures;
  if (failures) std::printf("  %d uploads or pages failed\n", failures);
  return failures == 0 ? 0 : 1;
}
