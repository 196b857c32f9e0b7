// The log robot as the end-to-end tests drive it: the real logbook-report serve as a child process on a
// free loopback port (it names the port it took on standard error), stopped by the test; report files built
// in memory; uploads through cpp-httplib's client or, where the bytes and their timing matter, a raw socket.
#pragma once
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/cp866.h"
#include "report/serve/sha256.h"
#include "tests/serve/serve_reports.h"

namespace serve_test {

using namespace std::chrono_literals;

// Built with AddressSanitizer: its checks at exit make a stop slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool under_address_sanitizer = true;
#else
constexpr bool under_address_sanitizer = false;
#endif
#else
constexpr bool under_address_sanitizer = false;
#endif

class Server {
 public:
  // Starts logbook-report serve --data DATA --listen 127.0.0.1:0 with the further arguments, through the
  // program and arguments of wrapper when there are some (setpriv, to run it as another user).
  Server(const std::string& data, std::vector<std::string> args = {}, std::vector<std::string> wrapper = {})
      : data_(data) {
    ::signal(SIGPIPE, SIG_IGN);  // a server that refuses a body closes while the client still writes
    start(args, wrapper);
  }
  ~Server() { stop(SIGKILL); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && port_ > 0; }

  // Sends sig and waits (at most 20 s) for the process; its exit status, -1 when a signal ended it.
  // The exit status of a server that ended on its own (or was stopped); -1 while it runs.
  int status() const { return pid_ > 0 ? -1 : status_; }

  int stop(int sig = SIGTERM) {
    if (pid_ > 0) {
      ::kill(pid_, sig);
      int status = 0;
      for (int i = 0; i < 2000; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
        if (i == 1999) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
        }
        std::this_thread::sleep_for(10ms);
      }
      pid_ = -1;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (reader_.joinable()) reader_.join();
    return status_;
  }

  // What the server wrote on standard error so far.
  std::string err() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return err_;
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(10);
    c.set_read_timeout(30);
    c.set_write_timeout(30);
    return c;
  }

  // POST /upload with the file as the field report.
  httplib::Result upload(const std::string& bytes, const std::string& name = "RK3A.log") const {
    httplib::MultipartFormDataItems items = {{"report", bytes, name, "application/octet-stream"}};
    return client().Post("/upload", items);
  }

 private:
  void start(std::vector<std::string> args, std::vector<std::string> wrapper) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    std::vector<std::string> argv_s = {LOGBOOK_REPORT_BINARY, "serve", "--data", data_, "--listen",
                                       "127.0.0.1:0"};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    argv_s.insert(argv_s.begin(), wrapper.begin(), wrapper.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipe_fds[1], 2);
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
      ::unsetenv("LOGBOOK_KEY");
      for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) ::unsetenv(name);
      ::setenv("LANG", "C", 1);  // the English pages and messages the tests read
      std::vector<char*> argv;
      for (std::string& a : argv_s) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    int fd = pipe_fds[0];
    reader_ = std::thread([this, fd] {
      char buf[4096];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
        std::lock_guard<std::mutex> lock(mutex_);
        err_.append(buf, static_cast<std::size_t>(n));
      }
      ::close(fd);
    });
    static const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
    // Up to 30 s: opening the database flushes it, which on a busy disk (a loaded CI machine) can take
    // seconds; a server that starts at once is taken at once.
    for (int i = 0; i < 3000 && port_ <= 0; ++i) {
      std::smatch m;
      std::string e = err();
      if (std::regex_search(e, m, listening)) port_ = std::stoi(m[1]);
      int status = 0;
      if (port_ <= 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (port_ <= 0) std::this_thread::sleep_for(10ms);
    }
  }

  std::string data_;
  pid_t pid_ = -1;
  int port_ = 0;
  int status_ = -1;
  mutable std::mutex mutex_;
  std::string err_;
  std::thread reader_;
};

// A TCP connection to 127.0.0.1:port from the loopback address from (127.0.0.2 is another client than
// 127.0.0.1 to the server); -1 when it cannot be made.
inline int connect_from(const char* from, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in src{};
  src.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &src.sin_addr);
  sockaddr_in dst{};
  dst.sin_family = AF_INET;
  dst.sin_port = htons(static_cast<uint16_t>(port));
  dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

// Everything the peer sends until it closes or timeout passes.
inline std::string read_all(int fd, std::chrono::milliseconds timeout) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + timeout;
  char buf[16384];
  for (;;) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
            .count());
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, left) != 1) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

// An upload's request as a browser sends it: the file as the field report.
inline std::string upload_request(const std::string& bytes, const std::string& name = "RK3A.log") {
  std::string body = "--b0undary\r\nContent-Disposition: form-data; name=\"report\"; filename=\"" + name +
                     "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--b0undary--\r\n";
  return "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: multipart/form-data; "
         "boundary=b0undary\r\n"
         "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One row of the database as the tests read it.
struct Row {
  long long id = 0;
  std::string team, file_name, sha256, status, findings;
  long long size = 0;
  int errors = 0, warnings = 0;
  std::string received;
};

// Every row of DATA/submissions.sqlite, oldest first, read with SQLite itself.
inline std::vector<Row> rows(const std::string& data) {
  std::vector<Row> out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((data + "/submissions.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, team, file_name, sha256, status, findings, size, errors, warnings, received "
                     "FROM "
                     "submissions ORDER BY id",
                     -1, &s, nullptr);
  auto text = [&](int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  while (s && sqlite3_step(s) == SQLITE_ROW)
    out.push_back({sqlite3_column_int64(s, 0), text(1), text(2), text(3), text(4), text(5),
                   sqlite3_column_int64(s, 6), sqlite3_column_int(s, 7), sqlite3_column_int(s, 8), text(9)});
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// The text between two markers of a page, or "" when they are missing.
inline std::string between(const std::string& page, const std::string& from, const std::string& to) {
  std::size_t a = page.find(from);
  if (a == std::string::npos) return {};
  a += from.size();
  std::size_t b = page.find(to, a);
  return b == std::string::npos ? std::string() : page.substr(a, b - a);
}

// The hidden fields of the first form of a page that posts to action, as a browser sends them.
inline httplib::Params form_fields(const std::string& page, const std::string& action) {
  httplib::Params fields;
  std::size_t at = page.find("action=\"" + action + "\"");
  if (at == std::string::npos) return fields;
  std::string form = page.substr(at, page.find("</form>", at) - at);
  static const std::regex hidden("<input type=\"hidden\" name=\"([^\"]*)\" value=\"([^\"]*)\">");
  for (std::sregex_iterator i(form.begin(), form.end(), hidden), end; i != end; ++i)
    fields.emplace((*i)[1].str(), (*i)[2].str());
  return fields;
}

// An HTML fragment as text: tags dropped, the entities the pages use turned back.
inline std::string page_text(const std::string& html) {
  std::string s = std::regex_replace(html, std::regex("<[^>]*>"), "");
  for (auto [entity, c] : std::initializer_list<std::pair<const char*, const char*>>{
           {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
    s = std::regex_replace(s, std::regex(entity), c);
  return s;
}

}  // namespace serve_test
