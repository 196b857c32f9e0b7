#include "tests/e2e/harness/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace e2e {

namespace {

// Variables that would change what the program sees of its terminal, set afresh for every run.
bool replaced_variable(std::string_view entry) {
  static constexpr std::string_view kNames[] = {
      "TERM=",     "LANG=",    "LINES=",   "COLUMNS=", "LOGBOOK_KEY=",
      "ESCDELAY=", "TERMCAP=", "NCURSES_", "NO_COLOR="};
  if (entry.starts_with("LC_")) return true;
  for (auto n : kNames)
    if (entry.starts_with(n)) return true;
  return false;
}

void set_nonblocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}
void set_cloexec(int fd) {
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

Session::~Session() {
  stop();
  for (int fd : {master_, slave_, err_fd_})
    if (fd >= 0) close(fd);
  if (remove_dir_ && !dir_.empty() && !std::getenv("LOGBOOK_E2E_KEEP")) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool Session::start(const Options& o) {
  screen_ = std::make_unique<VtScreen>(o.cols, o.rows);
  screen_->on_answer = [this](std::string_view s) { answers_ += s; };

  if (o.dir.empty()) {
    char tmpl[] = "/tmp/logbook-e2e-XXXXXX";
    if (!mkdtemp(tmpl)) return error_ = std::string("mkdtemp: ") + std::strerror(errno), false;
    dir_ = tmpl;
    remove_dir_ = true;
  } else {
    dir_ = o.dir;
  }

  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(o.cols);
  ws.ws_row = static_cast<unsigned short>(o.rows);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
    return error_ = std::string("openpty: ") + std::strerror(errno), false;
  // A cooked UTF-8 terminal, as a shell leaves it; the program must hand it back exactly so.
  struct termios t {};
  tcgetattr(slave_, &t);
  t.c_iflag |= IUTF8;
  tcsetattr(slave_, TCSANOW, &t);
  tcgetattr(slave_, &termios_start_);
  set_cloexec(master_);
  set_cloexec(slave_);

  int errpipe[2] = {-1, -1};
  if (o.stderr_to_pipe && pipe2(errpipe, O_CLOEXEC) != 0)
    return error_ = std::string("pipe: ") + std::strerror(errno), false;

  // Everything the child needs is built before fork: after it only async-signal-safe calls are made.
  std::vector<std::string> env;
  // A variable the options give replaces the inherited one: getenv takes the first of two.
  auto given = [&](std::string_view entry) {
    for (const auto& kv : o.env)
      if (entry.size() > kv.first.size() && entry.starts_with(kv.first) && entry[kv.first.size()] == '=')
        return true;
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (!replaced_variable(*e) && !given(*e)) env.emplace_back(*e);
  env.push_back("TERM=" + o.term);
  env.push_back("LANG=" + o.lang);
  env.push_back("LC_ALL=" + o.lang);
  for (const auto& [k, v] : o.env) env.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{o.binary};
  args.insert(args.end(), o.args.begin(), o.args.end());
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) return error_ = std::string("fork: ") + std::strerror(errno), false;
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(o.stderr_to_pipe ? errpipe[1] : slave_, 2);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);
    if (chdir(dir_.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (o.stderr_to_pipe) {
    close(errpipe[1]);
    err_fd_ = errpipe[0];
    set_nonblocking(err_fd_);
  }
  set_nonblocking(master_);
  return true;
}

void Session::read_available() {
  char buf[16384];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    output_.append(buf, static_cast<size_t>(n));
    screen_->feed(std::string_view(buf, static_cast<size_t>(n)));
  }
  if (!answers_.empty()) {
    std::string a;
    a.swap(answers_);
    send(a);
  }
  if (err_fd_ >= 0) {
    for (;;) {
      ssize_t n = read(err_fd_, buf, sizeof buf);
      if (n > 0) {
        err_.append(buf, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) {  // the program and everything it started closed standard error
        close(err_fd_);
        err_fd_ = -1;
      }
      break;
    }
  }
}

bool Session::pump(int timeout_ms) {
  if (master_ < 0) return false;
  pollfd fds[2] = {{master_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  int n = poll(fds, err_fd_ >= 0 ? 2 : 1, std::max(timeout_ms, 0));
  if (n <= 0) return false;
  size_t before = output_.size() + err_.size();
  read_available();
  return output_.size() + err_.size() != before;
}

bool Session::wait_until(const std::function<bool()>& pred, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (pred()) return true;
    int left = remaining_ms(deadline);
    if (left == 0) return false;
    pump(std::min(left, 20));
  }
}

bool Session::settle(int quiet_ms, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (remaining_ms(deadline) > 0)
    if (!pump(quiet_ms)) return true;
  return false;
}

void Session::send(std::string_view bytes) {
  auto deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!bytes.empty() && remaining_ms(deadline) > 0) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    // The program is not reading: keep reading its output so that neither side blocks the other.
    pollfd p{master_, POLLOUT | POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) read_available();
  }
}

void Session::send_each(const std::vector<std::string_view>& keys, int quiet_ms) {
  for (auto k : keys) {
    send(k);
    settle(quiet_ms, 2000);
  }
}

void Session::resize(int cols, int rows) {
  screen_->resize(cols, rows);
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH to the program
}

void Session::reap_nohang() {
  if (pid_ <= 0 || status_) return;
  int st = 0;
  if (waitpid(pid_, &st, WNOHANG) == pid_) status_ = st;
}

bool Session::running() {
  reap_nohang();
  return pid_ > 0 && !status_;
}

std::optional<int> Session::wait_exit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    reap_nohang();
    if (status_) {
      // What it wrote last (the terminal put back) is still in the terminal's buffer.
      for (int i = 0; i < 50 && pump(30); ++i) {
      }
      return status_;
    }
    if (pid_ <= 0 || remaining_ms(deadline) == 0) return std::nullopt;
    pump(std::min(remaining_ms(deadline), 10));
  }
}

void Session::signal(int sig) {
  if (running()) kill(pid_, sig);
}

void Session::stop() {
  if (pid_ <= 0 || status_) return;
  reap_nohang();
  if (status_) return;
  kill(pid_, SIGKILL);
  int st = 0;
  if (waitpid(pid_, &st, 0) == pid_) status_ = st;
}

struct termios Session::termios_now() const {
  struct termios t {};
  tcgetattr(master_, &t);  // on Linux the master reports the terminal's (the slave's) modes
  return t;
}

std::string Session::report() const {
  std::string s =
      "program: " + describe_status(status_) + " (pid " + std::to_string(pid_) + "), dir " + dir_ + "\n";
  if (screen_) s += screen_->dump();
  if (!err_.empty()) s += "standard error:\n" + err_.substr(0, 4000) + "\n";
  if (screen_ && !screen_->unrecognised().empty()) {
    s += "sequences the terminal did not know:";
    size_t n = std::min<size_t>(screen_->unrecognised().size(), 10);
    for (size_t i = 0; i < n; ++i) s += " [" + screen_->unrecognised()[i] + "]";
    s += "\n";
  }
  return s;
}

std::string describe_status(std::optional<int> status) {
  if (!status) return "still running";
  if (WIFEXITED(*status)) return "exit " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status))
    return "killed by signal " + std::to_string(WTERMSIG(*status)) + " (" + strsignal(WTERMSIG(*status)) +
           ")";
  return "status " + std::to_string(*status);
}

bool exited_with(std::optional<int> status, int code) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

std::string termios_difference(const struct termios& a, const struct termios& b) {
  std::string d;
  auto flag = [&](const char* name, tcflag_t x, tcflag_t y) {
    if (x == y) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s 0x%x -> 0x%x; ", name, static_cast<unsigned>(x),
                  static_cast<unsigned>(y));
    d += buf;
  };
  flag("c_iflag", a.c_iflag, b.c_iflag);
  flag("c_oflag", a.c_oflag, b.c_oflag);
  flag("c_cflag", a.c_cflag, b.c_cflag);
  flag("c_lflag", a.c_lflag, b.c_lflag);
  for (int i = 0; i < NCCS; ++i)
    if (a.c_cc[i] != b.c_cc[i]) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "c_cc[%d] %d -> %d; ", i, a.c_cc[i], b.c_cc[i]);
      d += buf;
    }
  return d;
}

}  // namespace e2e
