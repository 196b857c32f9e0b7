// One run of the real program in a pseudo-terminal: started in its own temporary directory with a chosen
// terminal type, locale, size, environment and arguments; everything it writes goes into a VtScreen; keys
// are written to it as a terminal sends them. Every wait has a time limit, and the program is killed and
// reaped when the session ends, so a test never hangs.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/harness/vt_screen.h"

namespace e2e {

inline constexpr int kWaitMs = 5000;  // the limit of every wait unless a test gives its own

struct Options {
  std::string binary;  // the program to run (tests: LOGBOOK_BINARY)
  std::vector<std::string> args;
  int cols = 80, rows = 25;
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";                          // LANG and LC_ALL
  std::vector<std::pair<std::string, std::string>> env;  // further variables (e.g. LOGBOOK_KEY)
  std::string dir;             // run in this directory and keep it; empty: a fresh one, removed at the end
  bool stderr_to_pipe = true;  // keep standard error off the screen, readable as err_output()
};

class Session {
 public:
  Session() = default;
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts the program; false (with error()) when the terminal, the directory or the process can't be made.
  bool start(const Options& opts);
  const std::string& error() const { return error_; }

  // Reads what the program writes for up to timeout_ms (returns at once when something came); true when
  // anything arrived.
  bool pump(int timeout_ms);
  // Pumps until pred() holds; false when it still does not after timeout_ms.
  bool wait_until(const std::function<bool()>& pred, int timeout_ms = kWaitMs);
  // Pumps until the program has written nothing for quiet_ms; false when it never got quiet.
  bool settle(int quiet_ms = 100, int timeout_ms = kWaitMs);
  // Writes key bytes as a terminal sends them (keeps reading the program's output meanwhile).
  void send(std::string_view bytes);
  // Writes each key of a list separately, waiting for the program's answer to settle after each one.
  void send_each(const std::vector<std::string_view>& keys, int quiet_ms = 30);

  // Changes the terminal's size (the kernel tells the program with SIGWINCH).
  void resize(int cols, int rows);

  bool running();
  // The raw wait status once the program has ended, after reading what it wrote last; nothing on timeout.
  std::optional<int> wait_exit(int timeout_ms = kWaitMs);
  std::optional<int> status() const { return status_; }
  void signal(int sig);
  // Kills the program if it still runs and reaps it.
  void stop();

  VtScreen& screen() { return *screen_; }
  const VtScreen& screen() const { return *screen_; }
  const std::string& dir() const { return dir_; }
  const std::string& output() const { return output_; }   // every byte written to the terminal
  const std::string& err_output() const { return err_; }  // standard error, when piped
  pid_t pid() const { return pid_; }
  // The terminal's modes now, and as they were before the program started.
  struct termios termios_now() const;
  const struct termios& termios_at_start() const { return termios_start_; }
  // Everything that helps to tell why a test failed: the screen, the status and standard error.
  std::string report() const;

 private:
  void read_available();
  void reap_nohang();

  std::unique_ptr<VtScreen> screen_;
  std::string error_;
  std::string dir_;
  bool remove_dir_ = false;
  int master_ = -1, slave_ = -1, err_fd_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string output_, err_, answers_;
  struct termios termios_start_ {};
};

// "exit 0", "signal 15", ... for messages.
std::string describe_status(std::optional<int> status);
bool exited_with(std::optional<int> status, int code);
// The terminal modes that a program must put back: input, output, control and local flags and the
// control characters. Empty when they are the same, else what differs.
std::string termios_difference(const struct termios& before, const struct termios& after);

using Clock = std::chrono::steady_clock;
inline double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

}  // namespace e2e
