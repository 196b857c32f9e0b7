// The terminal driver: raw mode and the alternate screen while the program runs, the screen sent as it
// changes, keys read as raw bytes and decoded, signals and a vanished terminal turned into an orderly end.
#include "console/terminal_driver.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/file_write.h"
#include "console/conio.h"
#include "console/hangup_hook.h"
#include "console/keys.h"
#include "console/screen.h"
#include "console/term_signals.h"

namespace con {

namespace {

constexpr int kHangupStatus = 128 + SIGHUP;  // the terminal went away

TerminalDriver* g_active = nullptr;
bool g_atexit_registered = false;

void put_back_at_exit() {
  if (g_active) g_active->put_back();
}

long long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// Breaks text into lines of at most `width` characters at blanks (a longer word is cut).
void wrap(const std::string& text, int width, std::vector<std::string>& lines) {
  if (width < 1) return;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(i, end - i);
    i = end + 1;
    while (static_cast<int>(word.size()) > width) {
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    if (line.empty()) {
      line = word;
    } else if (static_cast<int>(line.size() + 1 + word.size()) <= width) {
      line += ' ' + word;
    } else {
      lines.push_back(std::move(line));
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
}

}  // namespace

bool no_color(const char* value) {
  return value != nullptr && *value != '\0';
}

bool leaves_notice(u16 key) {
  return key == kF10 || key == kCtrlC;
}

int escdelay_from_env(const char* value, int fallback) {
  if (value == nullptr || *value == '\0') return fallback;
  char* end = nullptr;
  long v = std::strtol(value, &end, 10);
  if (*end != '\0' || v < 0) return fallback;
  return v > 60000 ? 60000 : static_cast<int>(v);
}

std::unique_ptr<TerminalDriver> TerminalDriver::start(const TerminalConfig& cfg, std::string* error) {
  if (g_active != nullptr) {
    *error = "the terminal is already in use by this program";
    return nullptr;
  }
  if (!isatty(cfg.in_fd) || !isatty(cfg.out_fd)) {
    *error = "standard input and output must be a terminal";
    return nullptr;
  }
  std::string term = cfg.term;
  if (term.empty() && std::getenv("TERM") != nullptr) term = std::getenv("TERM");
  TermCaps caps;
  if (!load_term_caps(term.c_str(), cfg.out_fd, &caps, error)) return nullptr;
  if (no_color(std::getenv("NO_COLOR"))) caps.colors = 0;  // the rendering of a terminal without colours
  struct termios modes {};
  if (tcgetattr(cfg.in_fd, &modes) != 0) {
    *error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return nullptr;
  }
  if (!termsig::install(error)) return nullptr;
  std::unique_ptr<TerminalDriver> d(new TerminalDriver(cfg, caps, terminal_charset(), modes));
  g_active = d.get();
  if (!g_atexit_registered) {
    std::atexit(put_back_at_exit);  // also when the program returns from main or calls exit itself
    g_atexit_registered = true;
  }
  reset_console();  // a fresh console, as the program finds it at start
  d->take();
  d->update_size();
  set_driver(d.get());
  return d;
}

TerminalDriver::TerminalDriver(const TerminalConfig& cfg, const TermCaps& caps, const Charset& cs,
                               const struct termios& modes)
    : cfg_(cfg), out_(caps, cs.glyphs), saved_(modes), raw_(modes), bel_(caps.bel) {
  for (const auto& [seq, key] : caps.keys) decoder_.add(seq, key);
  if (!cs.utf8) decoder_.set_high_byte_map(cs.input);
  escdelay_ = escdelay_from_env(std::getenv("ESCDELAY"), 25);
  // Raw: every byte as typed, Ctrl+C, Ctrl+Z, Ctrl+\ and Ctrl+S as characters, no output processing.
  cfmakeraw(&raw_);
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  frame_.reserve(16384);
}

TerminalDriver::~TerminalDriver() {
  put_back();
  termsig::uninstall();
  if (driver() == this) set_driver(nullptr);
  if (g_active == this) g_active = nullptr;
}

void TerminalDriver::take() {
  tcsetattr(cfg_.in_fd, TCSANOW, &raw_);
  std::string start = out_.start_bytes();
  base::write_all(cfg_.out_fd, start);
  bytes_ += start.size();
  taken_ = true;
  termsig::arm(cfg_.out_fd, cfg_.in_fd, saved_, out_.restore_bytes());
  out_.invalidate();
  notice_shown_ = false;
}

void TerminalDriver::put_back() {
  if (!taken_) return;
  taken_ = false;
  termsig::disarm();
  std::string bytes = out_.restore_bytes();
  base::write_all(cfg_.out_fd, bytes);  // a terminal that went away takes nothing
  tcsetattr(cfg_.in_fd, TCSANOW, &saved_);
}

void TerminalDriver::update_size() {
  winsize ws{};
  if (ioctl(cfg_.out_fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) ioctl(cfg_.in_fd, TIOCGWINSZ, &ws);
  cols_ = ws.ws_col > 0 ? ws.ws_col : kCols;
  rows_ = ws.ws_row > 0 ? ws.ws_row : kRows;
  too_small_ = cols_ < kCols || rows_ < kRows;
  out_.set_size(cols_, rows_);
  notice_shown_ = false;
}

void TerminalDriver::send(const std::string& bytes) {
  bytes_ += bytes.size();
  if (base::write_all(cfg_.out_fd, bytes) != 0 && !ending_) finish(kHangupStatus);
}

void TerminalDriver::show_notice() {
  std::vector<std::string> lines;
  wrap("The terminal is too small: " + std::to_string(cols_) + "x" + std::to_string(rows_) + ".", cols_,
       lines);
  wrap("Make the window at least 80x25, or press F10 to leave.", cols_, lines);
  frame_.clear();
  out_.notice(lines, frame_);
  send(frame_);
  notice_shown_ = true;
}

void TerminalDriver::show() {
  if (!taken_) return;
  if (too_small_) {
    if (!notice_shown_) show_notice();
    frame_.clear();
  } else {
    frame_.clear();
    out_.frame(screen(), frame_);
  }
  if (bell_due_) frame_ += bel_;  // after the screen it belongs to
  bell_due_ = false;
  if (!frame_.empty()) send(frame_);
}

u16 TerminalDriver::read_key() {
  for (;;) {
    // While the terminal is too small the program waits: keys typed then are not seen by it.
    if (!keys_.empty() && !too_small_) {
      u16 k = keys_.front();
      keys_.pop_front();
      return k;
    }
    show();
    if (cfg_.on_wait && !decoder_.pending()) cfg_.on_wait();
    wait_input(true);
  }
}

bool TerminalDriver::key_waiting() {
  if (keys_.empty()) wait_input(false);
  return !keys_.empty() && !too_small_;
}

void TerminalDriver::wait_input(bool block) {
  int timeout = block ? -1 : 0;
  if (decoder_.pending()) {
    long long left = last_byte_ms_ + escdelay_ - now_ms();
    if (left <= 0) {
      decoded_.clear();
      decoder_.timeout(decoded_);
      take_decoded();
      return;
    }
    if (block) timeout = static_cast<int>(left);
  }
  pollfd fds[2] = {{cfg_.in_fd, POLLIN, 0}, {termsig::pipe_fd(), POLLIN, 0}};
  int r = poll(fds, 2, timeout);
  if (r < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    finish(kHangupStatus);
  }
  if (r == 0) return;  // a pending sequence times out on the next call
  if (fds[1].revents & POLLIN) {
    while (int sig = termsig::take()) handle_signal(sig);
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) read_input();
}

void TerminalDriver::read_input() {
  char buf[512];
  ssize_t n = read(cfg_.in_fd, buf, sizeof buf);
  if (n > 0) {
    last_byte_ms_ = now_ms();
    decoded_.clear();
    decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), decoded_);
    take_decoded();
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  finish(kHangupStatus);  // end of input (0) or EIO: the terminal is gone; never spin on it
}

// Keys typed while the terminal is too small are not the program's; F10 and Ctrl+C there leave it, an
// unsaved log kept as when the terminal goes away.
void TerminalDriver::take_decoded() {
  if (!too_small_) {
    keys_.insert(keys_.end(), decoded_.begin(), decoded_.end());
    return;
  }
  for (u16 k : decoded_)
    if (leaves_notice(k)) finish(0);
}

void TerminalDriver::handle_signal(int sig) {
  switch (sig) {
    case SIGWINCH:
      update_size();  // everything is drawn again before the next key is read
      break;
    case SIGTSTP:  // a stop sent from outside: the terminal as it was while stopped
      put_back();
      termsig::stop_self();
      take();
      update_size();
      break;
    case SIGCONT:  // continued after a stop that was not ours: take the modes again, draw everything
      if (taken_) {
        tcsetattr(cfg_.in_fd, TCSANOW, &raw_);
        out_.invalidate();
        notice_shown_ = false;
      }
      break;
    default:  // SIGTERM, SIGHUP, SIGINT
      finish(128 + sig);
  }
}

void TerminalDriver::finish(int status) {
  if (!ending_) {
    ending_ = true;
    run_hangup_hook();
  }
  put_back();
  if (cfg_.throw_on_end) throw ProcessExit{status};
  std::exit(status);
}

void TerminalDriver::end_process(int status) {
  ending_ = true;
  put_back();
  if (cfg_.throw_on_end) throw ProcessExit{status};
  std::exit(status);
}

}  // namespace con
