// The headless driver for tests: keystrokes come from a script, the screen is read from con::screen(), and
// both the end of the script and the process exit become exceptions that the test catches, so that no test
// can hang and a whole run of the program fits in one test.
#pragma once
#include <deque>
#include <functional>
#include <string_view>

#include "console/driver.h"

namespace con {

struct ScriptEnd {};  // thrown by a key read once the script is used up

class HeadlessDriver : public Driver {
 public:
  HeadlessDriver();            // installs itself as the driver and resets the console
  ~HeadlessDriver() override;  // uninstalls itself

  void keys(std::initializer_list<u16> codes);  // key codes, in order
  void key(u16 code);
  void text(std::string_view utf8);  // typed text; Cyrillic in UTF-8 becomes its CP866 key
  // Called once before each keystroke is delivered (after the screen has been drawn for it); lets a test
  // look at the screen at each step. The argument is the number of keys delivered so far.
  std::function<void(int)> on_read;
  // key_waiting() reports the next `n` keys of the script as typed ahead (the default is none, so that
  // routines that drop typed-ahead keys keep the script).
  void typeahead(int n) { typeahead_ = n; }
  int delivered() const { return delivered_; }
  std::size_t pending() const { return script_.size(); }
  int bells() const { return bells_; }  // how often the program rang the bell

  u16 read_key() override;
  bool key_waiting() override;
  void bell() override { ++bells_; }
  [[noreturn]] void end_process(int status) override;

 private:
  std::deque<u16> script_;
  int delivered_ = 0;
  int typeahead_ = 0;
  int bells_ = 0;
};

// Runs body (the program, or part of it) and reports how it ended.
struct RunEnd {
  enum Kind { kReturned, kExited, kScriptEnded } kind;
  int status;  // exit status when kExited
};
RunEnd run_headless(const std::function<void()>& body);

}  // namespace con
