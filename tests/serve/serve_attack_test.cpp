// The log robot against clients that try to starve it, on loopback: slow and idle connections held for a
// minute while an honest team uploads, clients that send endless headers, and SIGTERM in the middle of it.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "report/serve/http.h"
#include "tests/serve/serve_harness.h"

namespace {

using report_test::TempDir;
using serve_test::connect_from;
using serve_test::read_all;
using serve_test::rows;
using serve_test::Server;
using serve_test::under_address_sanitizer;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The peak resident memory of a process, in KiB (VmHWM).
// AddressSanitizer's shadow memory and quarantine make the resident size no measure of the server's own.

long peak_rss_kib(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(f, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Attackers from 127.0.0.1: slow ones that send one byte of a request head every 5 s, idle ones that
// send nothing; each one the server closes is opened again at once, as an attacker would.
class Siege {
 public:
  Siege(int port, int slow, int idle) : port_(port) {
    for (int i = 0; i < slow + idle; ++i) sockets_.push_back({-1, i < slow, 0});
    thread_ = std::thread([this] { run(); });
  }
  ~Siege() {
    done_ = true;
    thread_.join();
    for (Socket& s : sockets_)
      if (s.fd >= 0) ::close(s.fd);
  }
  int reopened() const { return reopened_; }

 private:
  struct Socket {
    int fd;
    bool slow;
    std::size_t sent;
  };
  void run() {
    const std::string head = "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n";
    Clock::time_point next_byte = Clock::now();
    while (!done_) {
      bool tick = Clock::now() >= next_byte;
      if (tick) next_byte += 5s;
      for (Socket& s : sockets_) {
        if (s.fd >= 0) {
          char c;
          if (::recv(s.fd, &c, 1, MSG_DONTWAIT) == 0 ||
              (s.slow && tick && ::send(s.fd, &head[s.sent++ % head.size()], 1, MSG_NOSIGNAL) != 1)) {
            ::close(s.fd);
            s.fd = -1;
            ++reopened_;
          }
        }
        if (s.fd < 0) {
          s.fd = connect_from("127.0.0.1", port_);
          s.sent = 0;
          if (s.fd >= 0 && s.slow) ::send(s.fd, head.data(), 1, MSG_NOSIGNAL), s.sent = 1;
        }
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  int port_;
  std::vector<Socket> sockets_;
  std::atomic<bool> done_{false};
  std::atomic<int> reopened_{0};
  std::thread thread_;
};

// An upload from 127.0.0.2: its status line and the time from its last byte sent to the answer's end.
struct Timed {
  std::string answer;
  Clock::duration took{};
};

Timed honest_upload(int port, const std::string& bytes) {
  Timed t;
  int fd = connect_from("127.0.0.2", port);
  if (fd < 0) return t;
  std::string request = serve_test::upload_request(bytes);
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    Clock::time_point sent = Clock::now();
    t.answer = read_all(fd, 5s);
    t.took = Clock::now() - sent;
  }
  ::close(fd);
  return t;
}

// Sends a request head of endless header fields (up to total bytes) and reads what comes back.
// From 127.0.0.3: the siege holds every connection 127.0.0.1 may have.
std::string header_flood(int port, std::size_t total) {
  int fd = connect_from("127.0.0.3", port);
  if (fd < 0) return "no connection";
  std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
  const std::string field = "X-Filler: " + std::string(1000, 'a') + "\r\n";
  std::string chunk;
  while (chunk.size() < 64 * 1024) chunk += field;
  std::string answer;
  for (std::size_t sent = 0; sent < total;) {
    ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
    char buf[4096];
    ssize_t got = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (got > 0) answer.append(buf, static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  answer += read_all(fd, 2s);
  ::close(fd);
  return answer;
}

TEST(ServeAttack, SlowIdleAndGreedyClientsStarveNoHonestUploadAndSigtermEndsItAtOnce) {
  TempDir dir;
  std::string data = (dir.path() / "data").string();
  Server server(data, {"--uploads-per-minute", "0"});
  ASSERT_TRUE(server.running()) << server.err();
  // A minute, or SERVE_ATTACK_SECONDS when trying something.
  const char* seconds = std::getenv("SERVE_ATTACK_SECONDS");
  const std::chrono::seconds length(seconds ? std::atoi(seconds) : 60);
  const std::string report = serve_test::report_of("RK3A", {"001 1200 RK3B 000001 000001"});
  int receipts = 0, uploads = 0;
  // An upload starved by the siege waits until the server ends a siege connection at its head deadline;
  // one served at once takes what the same upload takes with no siege, measured here on this machine as
  // it is loaded now (a sanitizer build, other work), and some slack.
  Clock::duration floor{};
  for (int i = 0; i < 3; ++i, ++uploads) {
    Timed t = honest_upload(server.port(), report);
    ASSERT_EQ(t.answer.substr(0, 12), "HTTP/1.1 200") << t.answer.substr(0, 200);
    receipts++;
    floor = std::max(floor, t.took);
  }
  const Clock::duration starved = report::serve::Limits{}.head_deadline / 2;
  const Clock::duration prompt = std::min<Clock::duration>(std::max<Clock::duration>(1s, 4 * floor), starved);
  std::vector<Clock::duration> took;
  {
    Siege siege(server.port(), 50, 50);
    Clock::time_point start = Clock::now();
    bool flooded = false;
    for (int i = 0; Clock::now() - start < length; ++i, ++uploads) {
      std::this_thread::sleep_for(2s);
      Timed t = honest_upload(server.port(), report);
      EXPECT_EQ(t.answer.substr(0, 12), "HTTP/1.1 200") << "upload " << i << ": " << t.answer.substr(0, 200);
      EXPECT_LT(t.took, starved) << "upload " << i << " waited as long as a starved one would";
      took.push_back(t.took);
      receipts += t.answer.rfind("HTTP/1.1 200", 0) == 0;
      // Halfway, eight clients each send 50 MB of header fields.
      if (!flooded && Clock::now() - start > length / 2) {
        flooded = true;
        std::vector<std::string> answers(8);
        std::vector<std::thread> flood;
        for (std::string& a : answers)
          flood.emplace_back([&a, &server] { a = header_flood(server.port(), 50u << 20); });
        for (std::thread& t : flood) t.join();
        for (const std::string& a : answers) EXPECT_EQ(a.substr(0, 12), "HTTP/1.1 431") << a.substr(0, 200);
        if (!under_address_sanitizer) {
          EXPECT_LT(peak_rss_kib(server.pid()), 64 * 1024);
        }
      }
    }
    // Most of them as fast as with no siege: one slow answer on a busy machine is no starvation.
    std::sort(took.begin(), took.end());
    ASSERT_FALSE(took.empty());
    EXPECT_LT(took[took.size() / 2], prompt)
        << "the median upload under siege took "
        << std::chrono::duration<double>(took[took.size() / 2]).count() << " s; with no siege "
        << std::chrono::duration<double>(floor).count() << " s";
    EXPECT_GT(siege.reopened(), 50) << "the slow and idle connections were ended and opened again";
    // SIGTERM with the siege still on and an upload in flight: half its body sent, no receipt possible.
    int half = connect_from("127.0.0.2", server.port());
    std::string request = serve_test::upload_request(serve_test::clean_report("RK3B"));
    ::send(half, request.data(), request.size() / 2 + 200, MSG_NOSIGNAL);
    std::this_thread::sleep_for(200ms);
    Clock::time_point term = Clock::now();
    EXPECT_EQ(server.stop(SIGTERM), 0);
    // The server gives answers in progress 1.5 s, then ends; a sanitizer's checks at exit take longer.
    EXPECT_LT(Clock::now() - term, under_address_sanitizer ? 5s : 2s);
    ::close(half);
  }
  EXPECT_EQ(receipts, uploads) << "every honest upload got its receipt";
  EXPECT_GE(uploads, 3 + length.count() / 10) << "the uploads went on through the siege";
  std::vector<serve_test::Row> stored = rows(data);
  EXPECT_EQ(stored.size(), static_cast<std::size_t>(receipts)) << "every row has its receipt and no more";
  for (const serve_test::Row& r : stored) EXPECT_EQ(r.team, "RK3A");
  EXPECT_NE(server.err().find("127.0.0.1 connection ended: the request head did not come in time"),
            std::string::npos);
}

TEST(ServeAttack, MalformedHeadsAreAnsweredAtOnceAndLoggedWithTheAddress) {
  TempDir dir;
  Server server((dir.path() / "data").string());
  ASSERT_TRUE(server.running()) << server.err();
  std::string many = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (int i = 0; i < 101; ++i) many += "X-" + std::to_string(i) + ": 1\r\n";
  struct Case {
    std::string request;
    const char* status;
  } cases[] = {
      {many + "\r\n", "HTTP/1.1 431"},
      {"POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400"},
      {"POST /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 12abc\r\n\r\n", "HTTP/1.1 400"},
      {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
      {"GET / HTTP/1.0\r\n\r\n", "HTTP/1.1 400"},
  };
  for (const Case& c : cases) {
    int fd = connect_from("127.0.0.4", server.port());
    ::send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL);
    Clock::time_point sent = Clock::now();
    EXPECT_EQ(read_all(fd, 5s).substr(0, 12), c.status) << c.request.substr(0, 60);
    EXPECT_LT(Clock::now() - sent, 2s) << "answered at once: " << c.request.substr(0, 60);
    ::close(fd);
  }
  server.stop();
  std::istringstream err(server.err());
  int lines = 0;
  for (std::string l; std::getline(err, l);)
    if (l.find(" 127.0.0.4 ") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 5) << "every answer's line names the address:\n" << server.err();
}

// An upload whose client goes away in the middle of its body was never answered: its log line says so,
// with the address, and no status.
TEST(ServeAttack, AnUploadCutShortIsLoggedAsCutShortNotAsAnswered) {
  TempDir dir;
  Server server((dir.path() / "data").string());
  ASSERT_TRUE(server.running()) << server.err();
  std::string request = serve_test::upload_request(serve_test::clean_report("RK3A"));
  int fd = connect_from("127.0.0.4", server.port());
  ::send(fd, request.data(), request.size() - 100, MSG_NOSIGNAL);
  std::this_thread::sleep_for(200ms);
  ::close(fd);
  std::this_thread::sleep_for(200ms);
  server.stop();
  EXPECT_NE(server.err().find(" 127.0.0.4 a request cut short: POST /upload"), std::string::npos)
      << server.err();
  EXPECT_EQ(server.err().find("POST /upload 200"), std::string::npos) << server.err();
  EXPECT_TRUE(rows((dir.path() / "data").string()).empty());
}

}  // namespace
