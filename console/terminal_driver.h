// The terminal driver: raw mode and the alternate screen while the program runs, the virtual screen sent as
// it changes, the terminal's key bytes decoded into PC key codes. start_terminal runs it on the process's
// terminal; tests and benchmarks run it on a pseudo-terminal of their choice.
#pragma once
#include <termios.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/driver.h"
#include "console/keydecode.h"
#include "console/term_caps.h"
#include "console/term_charset.h"
#include "console/term_output.h"

namespace con {

struct TerminalConfig {
  int in_fd = 0;     // keys come from here; its modes are the terminal's
  int out_fd = 1;    // the screen goes here
  std::string term;  // the terminal type; empty: $TERM
  // Ending the process (end_process, a hangup, end of input, a signal to end) throws ProcessExit once the
  // terminal is put back, instead of exiting: for tools that run the whole program in process.
  bool throw_on_end = false;
  std::function<void()> on_wait;  // called whenever the driver has shown the screen and waits for a key
};

class TerminalDriver final : public Driver {
 public:
  // Takes the terminal and installs the driver; null with *error when it cannot.
  static std::unique_ptr<TerminalDriver> start(const TerminalConfig& cfg, std::string* error);
  ~TerminalDriver() override;  // puts the terminal back, uninstalls the driver
  TerminalDriver(const TerminalDriver&) = delete;
  TerminalDriver& operator=(const TerminalDriver&) = delete;

  u16 read_key() override;
  bool key_waiting() override;
  void bell() override { bell_due_ = true; }  // sent with the next frame
  [[noreturn]] void end_process(int status) override;

  void show();      // sends what changed on con::screen()
  void put_back();  // the terminal as it was; nothing when it is already
  std::uint64_t bytes_written() const { return bytes_; }
  int escdelay_ms() const { return escdelay_; }

 private:
  TerminalDriver(const TerminalConfig& cfg, const TermCaps& caps, const Charset& cs,
                 const struct termios& modes);
  void take();
  void update_size();
  void wait_input(bool block);
  void read_input();
  void handle_signal(int sig);
  [[noreturn]] void finish(int status);
  void send(const std::string& bytes);
  void show_notice();
  void take_decoded();

  TerminalConfig cfg_;
  TermOutput out_;
  KeyDecoder decoder_;
  struct termios saved_, raw_;
  bool taken_ = false;
  bool ending_ = false;
  bool too_small_ = false, notice_shown_ = false;
  int cols_ = 80, rows_ = 25;
  int escdelay_ = 25;
  long long last_byte_ms_ = 0;
  std::deque<u16> keys_;
  std::vector<u16> decoded_;
  std::string frame_;
  std::string bel_;  // the terminal's bell, empty when it has none
  bool bell_due_ = false;
  std::uint64_t bytes_ = 0;
};

// The Esc delay from ESCDELAY (milliseconds), as the user may set it for every terminal program; the
// default when it is unset or not a number.
int escdelay_from_env(const char* value, int fallback);

// NO_COLOR (no-color.org): set and not empty, the screen goes out as to a terminal without colours.
bool no_color(const char* value);

// The keys that leave the program from the notice of a terminal too small: F10 and Ctrl+C.
bool leaves_notice(u16 key);

}  // namespace con
